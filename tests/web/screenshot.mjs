// Makes the page's screenshot: the page in headless Chromium after "7" Enter.
//   node tests/web/screenshot.mjs OUT.png    (./dev.sh web screenshot builds first)
import {launchBrowser, openPage, servePage, typeKeys, waitForScreen} from './browser.mjs';

const out = process.argv[2] ?? 'docs/colour-pattern-web.png';
const chromium = await launchBrowser();
const server = await servePage();
try {
  const {page} = await openPage(chromium.browser, server.url);
  // Room for the screen at 100 % and the status line below it.
  await page.setViewport({width: 672, height: 544, deviceScaleFactor: 1});
  await waitForScreen(page, 'count_prompt');
  await typeKeys(page, '7\n');
  await waitForScreen(page, 'pattern_7');
  await page.screenshot({path: out});
  console.log(`wrote ${out}`);
} finally {
  await chromium.close();
  await server.close();
}
