// WebKitGTK as Debian ships it: MiniBrowser in a private Xvfb, driven by
// WebKitWebDriver over classic WebDriver from node's fetch. A tab here offers what the
// tests use of a puppeteer page: evaluate, keyboard.press, goto, close; and evaluateScript.
import {spawn} from 'node:child_process';
import {createServer} from 'node:net';

const miniBrowser = process.env.MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// WebDriver's codes for the keys the tests press by name.
const keyCodes = {Enter: '\uE007', Backspace: '\uE003', Tab: '\uE004', Shift: '\uE008', Escape: '\uE00C'};

// A command the driver left unanswered: run_all.mjs runs such a run once more.
export class DriverStalled extends Error {
  name = 'DriverStalled';
}

function freePort() {
  return new Promise((done, failed) => {
    const server = createServer().listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => done(port));
    }).on('error', failed);
  });
}

// Starts `command`, resolving once `ready(stdout so far)` gives a value. What it says on
// stderr meanwhile (Xvfb's complaints about displays taken) only goes into the error.
function start(command, args, {env, ready}) {
  return new Promise((done, failed) => {
    const child = spawn(command, args, {env, stdio: ['ignore', 'pipe', 'pipe']});
    let output = '', said = '';
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const value = ready(output);
      if (value !== undefined) done({child, value});
    });
    child.stderr.on('data', (chunk) => { said += chunk; });
    child.on('error', failed);
    child.on('exit', (code) => failed(new Error(`${command} ended (${code}): ${output}${said}`)));
  });
}

export async function launchWebKit() {
  // Xvfb picks a free display and writes its number on the descriptor it is given.
  const xvfb = await start('Xvfb', ['-displayfd', '1', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
    // Its stderr may come first: a line for every display it found taken.
    env: process.env, ready: (out) => out.match(/^(\d+)\n/m)?.[1],
  });
  const display = `:${xvfb.value}`;
  // The driver in a process group of its own, with the MiniBrowsers it starts: a driver
  // that stops answering goes with all of them, and a new one takes its place.
  let driver, base;
  const startDriver = async () => {
    const port = await freePort();
    driver = spawn('WebKitWebDriver', [`--port=${port}`], {
      env: {...process.env, DISPLAY: display}, stdio: 'ignore', detached: true,
    });
    base = `http://127.0.0.1:${port}`;
  };
  const stopDriver = () => {
    try { process.kill(-driver.pid, 'SIGKILL'); } catch { /* gone already */ }
  };
  await startDriver();
  // A command's answer within `timeout` ms. A page's commands take a second or two even
  // on a loaded machine, so a driver silent for 20 s has stalled and is given up on
  // early; a session takes longest, a MiniBrowser to start.
  // The abort is timed here rather than by AbortSignal.timeout, whose signal node 18 lets
  // go unfired: a stalled driver then held the fetch until undici gave up after 300 s.
  const call = async (method, path, body, timeout = 20000) => {
    for (let attempt = 0; ; ++attempt) {
      const controller = new AbortController();
      let stalled = false;
      const timer = setTimeout(() => { stalled = true; controller.abort(); }, timeout);
      try {
        const response = await fetch(base + path, {
          method, headers: {'Content-Type': 'application/json'}, body: body && JSON.stringify(body),
          signal: controller.signal,
        });
        const reply = await response.json();
        if (reply.value?.error) throw new Error(`WebDriver ${path}: ${reply.value.error}: ${reply.value.message}`);
        return reply.value;
      } catch (error) {
        // The driver takes a moment to listen.
        if (attempt < 50 && error.cause?.code === 'ECONNREFUSED') {
          await new Promise((done) => setTimeout(done, 100));
          continue;
        }
        // An abort says nothing of its own in a test's report: name the command. undici's
        // own limit for an answer's headers, should it come first, is a stall as well.
        if (stalled || error.cause?.code === 'UND_ERR_HEADERS_TIMEOUT') {
          throw new DriverStalled(`WebKitWebDriver did not answer ${method} ${path} within ${timeout / 1000} s`);
        }
        throw error;
      } finally {
        clearTimeout(timer);
      }
    }
  };
  // Now and then WebKitWebDriver never answers a new session (its MiniBrowser never
  // reports in): after 30 s that driver goes, and a fresh one is asked once more.
  const newSession = async (capabilities) => {
    try {
      return await call('POST', '/session', {capabilities}, 30000);
    } catch (error) {
      if (!(error instanceof DriverStalled)) throw error;
      stopDriver();
      sessions.length = 0;
      await startDriver();
      return call('POST', '/session', {capabilities}, 60000);
    }
  };
  const sessions = [];
  let version = '';
  const browser = {
    name: 'webkit',
    async version() { return `WebKitGTK ${version}`; },
    // One MiniBrowser a tab: WebKitWebDriver drives a browser per session.
    async newPage() {
      const session = await newSession({alwaysMatch: {
        'webkitgtk:browserOptions': {binary: miniBrowser, args: ['--automation']},
      }});
      const id = session.sessionId;
      sessions.push({id});
      version = session.capabilities.browserVersion;
      const path = (rest) => `/session/${id}${rest}`;
      return {
        goto: (url) => call('POST', path('/url'), {url}),
        evaluate: (fn, ...args) => call('POST', path('/execute/sync'), {
          script: `return (${fn}).apply(null, arguments);`, args,
        }),
        // A script's source run as it is, for what comes as a file (axe-core).
        evaluateScript: (source) => call('POST', path('/execute/sync'), {script: source, args: []}),
        keyboard: {
          press: (key) => {
            const value = keyCodes[key] ?? key;
            return call('POST', path('/actions'), {actions: [{type: 'key', id: 'keyboard', actions: [
              {type: 'keyDown', value}, {type: 'keyUp', value}]}]});
          },
        },
        close: async () => {
          await call('DELETE', path('')).catch(() => {});
          sessions.splice(sessions.findIndex((s) => s.id === id), 1);
        },
      };
    },
  };
  return {
    browser,
    name: 'webkit',
    get pid() { return driver.pid; },  // every MiniBrowser runs under the driver
    async close() {
      for (const {id} of [...sessions]) await call('DELETE', `/session/${id}`).catch(() => {});
      stopDriver();
      xvfb.child.kill();
    },
  };
}
