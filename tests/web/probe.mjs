// Installed into the page before its own scripts: records when keys arrive, when the
// canvas is painted, when animation frames run and how many turns the program takes
// between them (its messages to the page), for the tests and the figures.
export function installProbe() {
  const probe = {keys: [], puts: [], frames: [], turns: 0, promptShownAt: null};
  window.__probe = probe;
  window.addEventListener('keydown', (event) => probe.keys.push(performance.now()), true);
  window.addEventListener('message', (event) => { if (event.data === 'colour-pattern-turn') ++probe.turns; });
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    const now = performance.now();
    probe.puts.push(now);
    // The count prompt is complete once its block cursor (column 21, all white) is there.
    if (probe.promptShownAt === null && this.getImageData(160, 0, 1, 1).data[0] === 255) {
      probe.promptShownAt = now;
    }
  };
  const frame = (time) => {
    probe.frames.push(time);
    if (probe.frames.length < 10000) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}
