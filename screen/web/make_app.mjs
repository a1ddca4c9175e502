#!/usr/bin/env node
// Writes the page as an installable app from the page with its module inlined:
//   node make_app.mjs INLINED_HTML IDENTITY_JSON ICONS_MODULE PAGE_DIR SINGLE_FILE
// IDENTITY_JSON is what the page shows of its program (screen_web_page writes it):
// {name, shortName, description, screenLabel, pictureLabel, id}; ICONS_MODULE draws
// its icons (icon_pixel). PAGE_DIR gets index.html with its web app manifest, the icons
// the manifest names and the service worker that keeps the page's files for offline
// visits; SINGLE_FILE is the same page without any of it, to open from disk. Both carry a Content-Security-Policy that allows their own inline
// scripts and style (by hash), WebAssembly, its manifest and worker, and no connection
// to anything.
import {createHash} from 'node:crypto';
import {mkdir, readFile, writeFile} from 'node:fs/promises';
import {createRequire} from 'node:module';
import {dirname, join, resolve} from 'node:path';
import {deflateSync} from 'node:zlib';

const [inlined, identityFile, iconsModule, pageDir, singleFile] = process.argv.slice(2);
if (!singleFile) {
  console.error('usage: make_app.mjs INLINED_HTML IDENTITY_JSON ICONS_MODULE PAGE_DIR SINGLE_FILE');
  process.exit(2);
}
const here = dirname(new URL(import.meta.url).pathname);
const identity = JSON.parse(await readFile(identityFile, 'utf8'));
const glue = JSON.parse(await readFile(join(here, 'page_glue.json'), 'utf8'));
if (!/^[A-Za-z_$][\w$]*$/.test(glue.factory)) throw new Error(`the module's factory ${glue.factory} is no name`);

// PNG, 8-bit RGBA, each row unfiltered.
const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xFFFFFFFF;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
  return (c ^ 0xFFFFFFFF) >>> 0;
}
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}
function png(side, argb) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const raw = Buffer.alloc(side * (1 + 4 * side));
  for (let y = 0; y < side; ++y) {
    for (let x = 0; x < side; ++x) {
      const p = argb[y * side + x], at = y * (1 + 4 * side) + 1 + 4 * x;
      raw.set([(p >>> 16) & 0xFF, (p >>> 8) & 0xFF, p & 0xFF, p >>> 24], at);
    }
  }
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
                        chunk('IDAT', deflateSync(raw, {level: 9})), chunk('IEND', Buffer.alloc(0))]);
}

const icons = await createRequire(import.meta.url)(resolve(iconsModule))();
function iconPixels(side) {
  const pixels = new Uint32Array(side * side);
  for (let y = 0; y < side; ++y) {
    for (let x = 0; x < side; ++x) pixels[y * side + x] = icons._icon_pixel(side, x, y) >>> 0;
  }
  return pixels;
}
// A maskable icon is cut to any shape inside its square: the picture (4:3) within the
// middle circle of 80 %, on black to the edges.
function maskablePixels(side) {
  const inner = Math.floor(side * 0.64), offset = Math.floor((side - inner) / 2);
  const picture = iconPixels(inner), out = new Uint32Array(side * side).fill(0xFF000000);
  for (let y = 0; y < inner; ++y) {
    for (let x = 0; x < inner; ++x) {
      const p = picture[y * inner + x];
      if (p >>> 24) out[(y + offset) * side + x + offset] = p;
    }
  }
  return out;
}

await mkdir(pageDir, {recursive: true});
await mkdir(dirname(singleFile), {recursive: true});
const files = {};
for (const side of [192, 512]) {
  files[`icon-${side}.png`] = png(side, iconPixels(side));
  files[`icon-maskable-${side}.png`] = png(side, maskablePixels(side));
}
// Relative addresses throughout: the app works under any path of any host.
files['manifest.webmanifest'] = Buffer.from(JSON.stringify({
  id: './',
  name: identity.name,
  short_name: identity.shortName,
  description: identity.description,
  start_url: './',
  scope: './',
  display: 'fullscreen',
  display_override: ['fullscreen', 'standalone'],
  background_color: '#000000',
  theme_color: '#000000',
  icons: [192, 512].flatMap((side) => [
    {src: `icon-${side}.png`, sizes: `${side}x${side}`, type: 'image/png', purpose: 'any'},
    {src: `icon-maskable-${side}.png`, sizes: `${side}x${side}`, type: 'image/png', purpose: 'maskable'},
  ]),
}, null, 2) + '\n');

// The page's placeholders: the program's words (as text of the markup) and the module's
// factory (a name in its scripts).
const escaped = (text) => text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
const words = {
  description: escaped(identity.description),
  screenLabel: escaped(identity.screenLabel),
  pictureLabel: escaped(identity.pictureLabel),
  factory: glue.factory,
};
function filledIn(html) {
  for (const [key, value] of Object.entries(words)) html = html.replaceAll(`{{${key}}}`, value);
  return html;
}

const sha256 = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
function sealed(html, app) {
  // The page links its manifest itself, and only when served: from disk a browser
  // refuses to read it.
  html = html.replace('<!-- the app -->', app ? '<meta name="screen-app" content="manifest.webmanifest">' : '');
  const scripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => sha256(m[1]));
  const styles = [...html.matchAll(/<style>([\s\S]*?)<\/style>/g)].map((m) => sha256(m[1]));
  const policy = [
    "default-src 'none'",
    `script-src ${scripts.join(' ')} 'wasm-unsafe-eval'`,
    `style-src ${styles.join(' ')}`,
    "img-src 'self' data:",
    app ? "manifest-src 'self'" : '',
    app ? "worker-src 'self'" : '',
    // The module's loader reads its own inline bytes through fetch (a data: address);
    // no address that reaches a network is allowed.
    "connect-src data:",
    "base-uri 'none'",
    "form-action 'none'",
  ].filter(Boolean).join('; ');
  if (!html.includes('<!-- the policy -->')) throw new Error('the page has no <!-- the policy --> line');
  return html.replace('<!-- the policy -->', `<meta http-equiv="Content-Security-Policy" content="${policy}">`);
}

const page = filledIn(await readFile(inlined, 'utf8'));
files['index.html'] = Buffer.from(sealed(page, true));
// The worker's cache is named for this build, so a new build replaces it whole.
const version = createHash('sha256');
for (const name of Object.keys(files).sort()) version.update(name).update(files[name]);
const worker = (await readFile(join(here, 'worker.js'), 'utf8'))
  .replaceAll('@ID@', identity.id)
  .replace('@VERSION@', version.digest('hex').slice(0, 16))
  .replace('@FILES@', JSON.stringify(['./', ...Object.keys(files).filter((name) => name !== 'index.html').sort()]));
files['worker.js'] = Buffer.from(worker);
for (const [name, bytes] of Object.entries(files)) await writeFile(join(pageDir, name), bytes);
await writeFile(singleFile, sealed(page, false));
