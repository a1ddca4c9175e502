import {readFileSync} from 'node:fs';

// The names of the calls between the page and its module, as the build has them.
export const glue = JSON.parse(readFileSync(new URL('../../screen/web/page_glue.json', import.meta.url), 'utf8'));
export const turnMessage = glue.turnMessage;

// Installed into the page before its own scripts: records when keys arrive, when the
// canvas is painted and in which animation frame that shows, which animation frames
// the page runs, how many turns the program takes between them (its messages to the
// page) and when the page is hidden or shown, for the tests and the figures. It asks
// for no animation frame of its own unless asked to, so a page that asks for none
// stays idle under it. `turn` is the message of the program's turns (turnMessage above).
export function installProbe(turn) {
  const probe = {keys: [], puts: [], shown: [], frames: [], turns: 0, turnTimes: [], visibility: [],
                 promptShownAt: null, inFrame: false};
  window.__probe = probe;
  window.addEventListener('keydown', () => probe.keys.push(performance.now()), true);
  window.addEventListener('message', (event) => {
    if (event.data !== turn) return;
    ++probe.turns;
    if (probe.turnTimes.length < 100000) probe.turnTimes.push(performance.now());
  });
  document.addEventListener('visibilitychange', () => {
    probe.visibility.push({state: document.visibilityState, at: performance.now()});
  });
  const ownFrame = window.requestAnimationFrame.bind(window);
  // The page's animation frames: one entry a frame, however many callbacks it runs.
  let lastFrame = null;
  window.requestAnimationFrame = (callback) => ownFrame((time) => {
    if (time !== lastFrame) probe.frames.push(performance.now());
    lastFrame = time;
    probe.inFrame = true;
    try {
      callback(time);
    } finally {
      probe.inFrame = false;
    }
  });
  // A put inside an animation frame shows with that frame; one outside (in a key's
  // handler) with the next.
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    const now = performance.now(), index = probe.puts.length;
    probe.puts.push(now);
    probe.shown.push(null);
    if (probe.inFrame) probe.shown[index] = now;
    else ownFrame(() => { probe.shown[index] = performance.now(); });
    // The count prompt is complete once its block cursor (column 21, all white) is there.
    if (probe.promptShownAt === null && this.getImageData(160, 0, 1, 1).data[0] === 255) {
      probe.promptShownAt = now;
    }
  };
  // The median time between animation frames over `duration` ms, in frames of its own.
  probe.frameInterval = (duration) => new Promise((done) => {
    const times = [];
    const start = performance.now();
    const frame = (time) => {
      times.push(time);
      if (performance.now() - start < duration) {
        ownFrame(frame);
        return;
      }
      const gaps = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
      done(gaps[Math.floor(gaps.length / 2)]);
    };
    ownFrame(frame);
  });
}
