// The page's side of the web backend: painting the canvas and saying that the
// program has ended. The canvas and its 2D context are looked up once.
mergeInto(LibraryManager.library, {
  $colourPatternCanvas: {context: null, image: null},

  colour_pattern_put_pixels__deps: ['$colourPatternCanvas'],
  colour_pattern_put_pixels: function(rgba) {
    var canvas = colourPatternCanvas;
    if (!canvas.context) {
      canvas.context = document.getElementById('screen').getContext('2d', {alpha: false});
      canvas.context.imageSmoothingEnabled = false;
      canvas.image = canvas.context.createImageData(640, 480);
    }
    // The wasm memory is shared between threads, which ImageData may not view: copy.
    canvas.image.data.set(HEAPU8.subarray(rgba, rgba + 640 * 480 * 4));
    canvas.context.putImageData(canvas.image, 0, 0);
  },

  colour_pattern_show_ended: function(exitCode) {
    if (Module['onProgramEnded']) Module['onProgramEnded'](exitCode);
  },
});
