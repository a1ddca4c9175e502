// The page's side of the web backend: when the unwound program goes on, painting the
// canvas, and saying that the program has ended.
//
// The program shares the page's thread. At every poll it gives the page a turn: while
// less than three quarters of a frame have passed since the last animation frame, by a
// message to the page itself (a task: keys and other events run first, and thousands
// of steps a second remain); after that, at the next animation frame, before the
// paint, so what a key changed shows in that frame. A hidden page gets no animation
// frames, so there the program simply waits until the page is visible again.
//
// While the program waits for a key, everything it drew is on the canvas and nothing
// can change until a key comes: the page then asks for no animation frames, so a still
// picture leaves the browser idle. A key, or the page shown again, asks for the next
// frame at once, so the answer shows in it as before.
//
// The functions' names are those of page_glue.json, which the build puts before this
// file as `screenGlue`; what the page calls of the module is reached through Module.
// In a function of its own: emscripten reads this file inside its own code.
(function() {
  var pageFunction = screenGlue.pageFunctions, moduleFunction = screenGlue.moduleFunctions;
  var library = {
    $screenPage: {
      page: 0,
      image: null,
      context: null,
      onKey: null,      // the program waits for a key
      onMessage: null,  // the program goes on at the page's message
      onFrame: null,    // the program goes on at the next animation frame
      frameStart: 0,
      frameAsked: false,
      framePeriod: 1000 / 60,
      lastFrame: 0,
      keyCame: false,   // a key was queued since the last animation frame
      ended: false,
      token: screenGlue.turnMessage,
      frameName: '_' + moduleFunction.frame,
      textName: '_' + moduleFunction.text,
      typedName: '_' + moduleFunction.typed,
      frame: null,
      // The next animation frame, unless one is asked for already.
      askFrame: function() {
        var s = screenPage;
        if (s.frameAsked || s.ended || !s.frame) return;
        s.frameAsked = true;
        requestAnimationFrame(s.frame);
      },
    },
  };

  library[pageFunction.started] = function(page, rgba) {
    var s = screenPage;
    s.page = page;
    var pixelsOf = Module[s.frameName], textOf = Module[s.textName], typed = Module[s.typedName];
    var canvas = document.getElementById('screen');
    s.context = canvas.getContext('2d', {alpha: false});
    // The memory is the page's own and never grows: the image views the pixels in place.
    s.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4), 640, 480);
    s.context.putImageData(s.image, 0, 0);

    window.addEventListener('message', function(event) {
      if (event.source !== window || event.data !== s.token) return;
      event.stopImmediatePropagation();
      var resume = s.onMessage;
      s.onMessage = null;
      if (resume) resume();
    });

    s.frame = function(now) {
      s.frameAsked = false;
      if (s.ended) return;
      // A gap of more than a few frames is a pause (a hidden page), not the rate.
      var gap = now - s.lastFrame;
      if (s.lastFrame && gap > 2 && gap < 100) s.framePeriod += (gap - s.framePeriod) / 8;
      s.lastFrame = now;
      s.frameStart = performance.now();
      // The program goes on here also when its message is still to come: a key came
      // meanwhile (Chromium holds tasks back after input until a frame is drawn), and
      // its answer belongs in this frame. The message then finds nothing to resume.
      var resume = s.onFrame || (s.keyCame && s.onMessage);
      s.keyCame = false;
      if (resume) {
        s.onFrame = s.onMessage = null;
        resume();
      }
      if (s.ended) return;
      if (pixelsOf(s.page)) {
        s.context.putImageData(s.image, 0, 0);
        // What the screen now says, for assistive technology, when that changed.
        var said = textOf(s.page);
        if (said && Module['onScreenText']) {
          Module['onScreenText'](String.fromCharCode.apply(null, HEAPU8.subarray(said, HEAPU8.indexOf(0, said))));
        }
      }
      // Waiting for a key, the program has published all it will draw until one comes.
      if (!s.onKey) s.askFrame();
    };
    s.askFrame();
    document.addEventListener('visibilitychange', function() {
      if (!document.hidden) s.askFrame();
    });

    if (Module['onPageStarted']) Module['onPageStarted'](function(code) { typed(page, code); });
  };

  library[pageFunction.waitForKey] = function() {
    Asyncify.handleSleep(function(wakeUp) { screenPage.onKey = wakeUp; });
  };

  // Called from compiled code (a key event's handler): the program goes on once that
  // code has returned, never inside it.
  library[pageFunction.keyQueued] = function() {
    screenPage.keyCame = true;
    screenPage.askFrame();
    var resume = screenPage.onKey;
    if (!resume) return;
    screenPage.onKey = null;
    queueMicrotask(function() { resume(); });
  };

  library[pageFunction.pace] = function() {
    Asyncify.handleSleep(function(wakeUp) {
      var s = screenPage;
      if (!document.hidden && performance.now() - s.frameStart < 0.75 * s.framePeriod) {
        s.onMessage = wakeUp;
        window.postMessage(s.token, '*');
      } else {
        s.onFrame = wakeUp;
        s.askFrame();
      }
    });
  };

  library[pageFunction.end] = function(exitCode) {
    Asyncify.handleSleep(function() {
      screenPage.ended = true;
      if (Module['onProgramEnded']) Module['onProgramEnded'](exitCode);
    });
  };

  for (var role in pageFunction) library[pageFunction[role] + '__deps'] = ['$screenPage'];
  mergeInto(LibraryManager.library, library);
})();
