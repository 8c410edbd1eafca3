// Opens a check page written by `orbisfold view` in headless Chromium with
// software WebGL, and either compares its front view with the picture the
// model was baked from, or just reports what the page did.
//
//   node check_page.cjs PAGE.html SOURCE.png MAX_MEAN_ERROR [SCREENSHOT.png]
//
// Prints one JSON line: the mean and 99th percentile of the absolute error
// per channel inside the primitive's silhouette (2 pixels in from its
// edge), and the count of pixels compared. Exits 1 when WebGL is missing,
// the page logs an error, or the mean error exceeds MAX_MEAN_ERROR.
const fs = require('fs');
const { PNG } = require('pngjs');
const { chromium } = require('playwright-core');

function fail(message) {
  console.error('check_page: ' + message);
  process.exit(1);
}

function findChromium() {
  const candidates = [process.env.ORBISFOLD_CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'];
  for (const path of (process.env.PATH || '').split(':')) candidates.push(path + '/chromium');
  for (const candidate of candidates) if (candidate && fs.existsSync(candidate)) return candidate;
  fail('no chromium found (set ORBISFOLD_CHROMIUM to its path)');
}

// Whether picture pixel (x, y) lies inside the primitive's front view by at
// least `inset` pixels, from the bake's own geometry.
function inside(info, x, y, inset) {
  const w = info.width, h = info.height;
  const cx = x + 0.5 - w / 2, cy = y + 0.5;
  if (cy < inset || cy > h - inset) return false;
  let half;
  if (info.bakeType === 'sphere') {
    const ny = (cy - h / 2) / (h / 2);
    half = (w / 2) * Math.sqrt(Math.max(0, 1 - ny * ny));
  } else if (info.bakeType === 'globe') {
    half = (w / 2) * Math.sin((Math.PI * cy) / h);
  } else {
    const taper = (info.taperRatio || 0) / 100;
    half = (w / 2) * (1 - (taper * (h - cy)) / h);
  }
  return Math.abs(cx) < half - inset;
}

(async () => {
  const [pagePath, sourcePath, maxMeanText, shotPath] = process.argv.slice(2);
  if (!pagePath || !sourcePath || !maxMeanText) fail('usage: check_page.cjs PAGE SOURCE MAX_MEAN_ERROR [SHOT]');
  const source = PNG.sync.read(fs.readFileSync(sourcePath));
  const browser = await chromium.launch({
    executablePath: findChromium(),
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const errors = [];
  try {
    const page = await browser.newPage({ viewport: { width: source.width, height: source.height },
                                         deviceScaleFactor: 1 });
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto('file://' + require('path').resolve(pagePath));
    const webgl = await page.evaluate(() => {
      const canvas = document.createElement('canvas');
      return !!(canvas.getContext('webgl2') || canvas.getContext('webgl'));
    });
    if (!webgl) fail('this Chromium has no WebGL (software WebGL through SwiftShader did not start)');
    const info = await page.evaluate(async () => {
      await window.orbisfoldViewer.ready;
      window.orbisfoldViewer.setView('front', { margin: 0, chrome: false });
      return window.orbisfoldViewer.info;
    });
    const shot = PNG.sync.read(await page.screenshot());
    if (shotPath) fs.writeFileSync(shotPath, PNG.sync.write(shot));
    if (errors.length) fail('the page logged errors: ' + errors.join(' | '));
    if (shot.width !== source.width || shot.height !== source.height)
      fail(`screenshot is ${shot.width}x${shot.height}, the picture ${source.width}x${source.height}`);

    const differences = [];
    let sum = 0;
    for (let y = 0; y < source.height; ++y) {
      for (let x = 0; x < source.width; ++x) {
        if (!inside(info, x, y, 2)) continue;
        const i = 4 * (y * source.width + x);
        for (let c = 0; c < 3; ++c) {
          const d = Math.abs(shot.data[i + c] - source.data[i + c]);
          differences.push(d);
          sum += d;
        }
      }
    }
    if (!differences.length) fail('the silhouette holds no pixel');
    differences.sort((a, b) => a - b);
    const result = {
      mean: sum / differences.length,
      p99: differences[Math.floor(0.99 * (differences.length - 1))],
      compared: differences.length / 3,
      bakeType: info.bakeType,
    };
    console.log(JSON.stringify(result));
    if (result.mean > Number(maxMeanText)) fail(`mean error ${result.mean.toFixed(2)} is above ${maxMeanText}`);
  } finally {
    await browser.close();
  }
})().catch((error) => fail(String(error && error.stack || error)));
