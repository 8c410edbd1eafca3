// Takes a picture of a check page written by `orbisfold view`, as a user
// sees it, in headless Chromium with software WebGL:
//
//   node viewer/screenshot.cjs PAGE.html OUT.png [VIEW] [WIDTHxHEIGHT]
//
// VIEW is front, side, top or angle (the default).
const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');

function findChromium() {
  const candidates = [process.env.ORBISFOLD_CHROMIUM];
  for (const dir of (process.env.PATH || '').split(':')) candidates.push(path.join(dir, 'chromium'));
  for (const candidate of candidates) if (candidate && fs.existsSync(candidate)) return candidate;
  throw new Error('no chromium found on the PATH (set ORBISFOLD_CHROMIUM to its path)');
}

(async () => {
  const [page, out, view = 'angle', size = '720x480'] = process.argv.slice(2);
  if (!page || !out) throw new Error('usage: screenshot.cjs PAGE.html OUT.png [VIEW] [WIDTHxHEIGHT]');
  const [width, height] = size.split('x').map(Number);
  const browser = await chromium.launch({
    executablePath: findChromium(),
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    const tab = await browser.newPage({ viewport: { width, height }, deviceScaleFactor: 1 });
    const errors = [];
    tab.on('pageerror', (e) => errors.push(e.message));
    await tab.goto('file://' + path.resolve(page));
    await tab.evaluate(async (name) => {
      await window.orbisfoldViewer.ready;
      window.orbisfoldViewer.setView(name);
    }, view);
    if (errors.length) throw new Error('the page failed: ' + errors.join(' | '));
    await tab.screenshot({ path: out });
  } finally {
    await browser.close();
  }
})().catch((error) => {
  console.error('screenshot: ' + error.message);
  process.exit(1);
});
