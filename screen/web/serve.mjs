#!/usr/bin/env node
// Serves the page's folder on 127.0.0.1, by default with the two headers that make it
// cross-origin isolated, as a careful host would. The page needs neither.
//
//   node serve.mjs [--port N] [--no-isolation] PAGE_DIR
//
// --port 0 (the default is 8080) takes any free port. --no-isolation leaves the
// headers out, as most static hosts do.
// Prints "Serving PAGE_DIR at http://127.0.0.1:PORT/" once it accepts connections.
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize, resolve, sep} from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};

export function startServer({root, port = 8080, isolation = true}) {
  const base = resolve(root);
  const server = createServer(async (request, response) => {
    const headers = {'Cache-Control': 'no-cache'};
    if (isolation) {
      headers['Cross-Origin-Opener-Policy'] = 'same-origin';
      headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
    }
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      response.writeHead(400, headers).end('Bad request\n');
      return;
    }
    const file = normalize(join(base, path.endsWith('/') ? path + 'index.html' : path));
    if (file !== base && !file.startsWith(base + sep)) {
      response.writeHead(403, headers).end('Forbidden\n');
      return;
    }
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, {...headers, Allow: 'GET, HEAD'}).end();
      return;
    }
    try {
      const body = await readFile(file);
      headers['Content-Type'] = types[extname(file)] ?? 'application/octet-stream';
      response.writeHead(200, headers).end(request.method === 'HEAD' ? undefined : body);
    } catch {
      response.writeHead(404, {...headers, 'Content-Type': 'text/plain'}).end('Not found\n');
    }
  });
  return new Promise((resolveStart, rejectStart) => {
    server.once('error', rejectStart);
    server.listen(port, '127.0.0.1', () => {
      resolveStart({server, url: `http://127.0.0.1:${server.address().port}/`});
    });
  });
}

async function main(args) {
  let port = 8080, isolation = true, root = null;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--port') port = Number(args[++i]);
    else if (args[i] === '--no-isolation') isolation = false;
    else root = args[i];
  }
  if (root === null || !Number.isInteger(port)) {
    console.error('usage: serve.mjs [--port N] [--no-isolation] PAGE_DIR');
    process.exit(2);
  }
  const {url} = await startServer({root, port, isolation});
  console.log(`Serving ${root} at ${url}${isolation ? '' : ' (not cross-origin isolated)'}`);
  console.log('Stop with Ctrl+C.');
}

if (import.meta.url === `file://${process.argv[1]}`) {
  main(process.argv.slice(2)).catch((error) => {
    console.error(`serve.mjs: ${error.message}`);
    process.exit(1);
  });
}
