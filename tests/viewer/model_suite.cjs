// Checks of `orbisfold bake --model` and `orbisfold view` that need npm
// tools: the Khronos glTF validator, and the check page in headless
// Chromium with software WebGL.
//
//   node model_suite.cjs validate CLI SAMPLES_DIR
//   node model_suite.cjs round-trip CLI SAMPLES_DIR [SCREENSHOT_DIR]
//
// validate: bakes a table of cases with --model and fails on any error or
// warning of the validator.
// round-trip: bakes each sample with --model --view, opens the page, looks
// at the model from the front and compares the view with the sample inside
// the primitive's silhouette; fails when WebGL is missing, when the page
// logs an error, or when the error is above the row's bound.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

function fail(message) {
  console.error('model_suite: ' + message);
  process.exit(1);
}

function bake(cli, args) {
  try {
    execFileSync(cli, ['bake', ...args, '--force', '-q'], { stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (error) {
    fail(`orbisfold bake ${args.join(' ')} failed: ${error.stderr}`);
  }
}

// Every bake type, with and without taper and segments, a large texture,
// a JPEG texture, and the whole-world sphere.
const validationCases = [
  ['cylinder', ['--type', 'cylinder']],
  ['cylinder_segments', ['--type', 'cylinder', '--subdivide', '5', '--resample', 'bilinear']],
  ['cone', ['--type', 'cone', '--taper', '40']],
  ['cone_apex_segments', ['--type', 'cone', '--taper', '100', '--subdivide', '3']],
  ['sphere', ['--type', 'sphere', '--resample', 'bicubic']],
  ['sphere_segments', ['--type', 'sphere', '--subdivide', '24']],
  ['sphere_world_map', ['--type', 'sphere', '--world-map']],
  ['globe', ['--type', 'globe', '--wrap', '--resample', 'bilinear']],
  ['globe_segments', ['--type', 'globe', '--subdivide', '2']],
  ['sphere_large', ['--type', 'sphere', '--scale', '4']],
  ['cone_jpeg', ['--type', 'cone', '--top-ratio', '0.5'], 'jpg'],
];

async function validate(cli, samples) {
  const validator = require('gltf-validator');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'orbisfold-models-'));
  const picture = path.join(samples, 'grid.png');
  let problems = 0;
  for (const [name, options, extension = 'png'] of validationCases) {
    const model = path.join(folder, name + '.glb');
    bake(cli, [picture, '-o', path.join(folder, `${name}.${extension}`), ...options, '--model', model]);
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(model)), { maxIssues: 20 });
    const { numErrors, numWarnings, messages } = report.issues;
    console.log(`${name}: ${numErrors} errors, ${numWarnings} warnings`);
    if (numErrors || numWarnings) {
      problems += 1;
      for (const m of messages) if (m.severity <= 1) console.log(`  ${m.code} ${m.pointer || ''}: ${m.message}`);
    }
  }
  fs.rmSync(folder, { recursive: true, force: true });
  if (problems) fail(`${problems} models are not clean glTF`);
}

function findChromium() {
  const candidates = [process.env.ORBISFOLD_CHROMIUM];
  for (const dir of (process.env.PATH || '').split(':')) candidates.push(path.join(dir, 'chromium'));
  candidates.push('/usr/bin/chromium');
  for (const candidate of candidates) if (candidate && fs.existsSync(candidate)) return candidate;
  fail('no chromium found on the PATH (set ORBISFOLD_CHROMIUM to its path)');
}

// Whether picture pixel (x, y) lies inside the primitive's front view by at
// least `inset` pixels, from the bake's own geometry.
function inside(info, x, y, inset) {
  const w = info.wholeSphere ? info.width / 2 : info.width, h = info.height;
  const cx = x + 0.5 - w / 2, cy = y + 0.5;
  if (cy < inset || cy > h - inset) return false;
  let half;
  if (info.bakeType === 'sphere') {
    const ny = (cy - h / 2) / (h / 2);
    half = (w / 2) * Math.sqrt(Math.max(0, 1 - ny * ny));
  } else if (info.bakeType === 'globe') {
    half = (w / 2) * Math.sin((Math.PI * cy) / h);
  } else {
    half = (w / 2) * (1 - ((info.taperRatio || 0) / 100) * (h - cy) / h);
  }
  return Math.abs(cx) < half - inset;
}

// The front view of each sample's model against the sample. Bounds are
// mean absolute errors per channel (0..255) inside the silhouette, 3
// pixels in from its edge. The picture goes through two resamplings, the
// bake's and the page's bilinear texture filter, so the renders' sharp
// text edges blur by about a pixel; without --scale the bake also shrinks
// the middle of the picture by pi/2 across (and a sphere's equator by pi/2
// down). Right models of the renders score 4.8 to 6.4. Each row is also
// compared with the picture moved 2 pixels sideways, which must score
// above the bound: the bound catches a model that puts the texture 2
// pixels off. The grid has hard edges everywhere and gets a wider bound.
const roundTripCases = [
  ['can.png', ['--type', 'cylinder', '--resample', 'bilinear'], 8],
  ['can.png', ['--type', 'cylinder', '--scale', '1.571', '--resample', 'bicubic'], 8],
  ['cup.png', ['--type', 'cone', '--top-ratio', '0.5', '--resample', 'bilinear'], 8],
  // The cup upside down, wider at the top: its model's front view, turned
  // over, is the cup again.
  ['cup.png', ['--type', 'cone', '--top-ratio', '2', '--resample', 'bilinear'], 8, 'upside down'],
  ['ball.png', ['--type', 'sphere', '--resample', 'bilinear'], 8],
  ['ball.png', ['--type', 'sphere', '--world-map', '--resample', 'bicubic'], 8],
  ['grid.png', ['--type', 'globe', '--resample', 'bilinear'], 14],
];

// A picture (pngjs) with its rows in reverse order.
function upsideDown(picture) {
  const { PNG } = require('pngjs');
  const turned = new PNG({ width: picture.width, height: picture.height });
  const row = 4 * picture.width;
  for (let y = 0; y < picture.height; ++y)
    picture.data.copy(turned.data, (picture.height - 1 - y) * row, y * row, (y + 1) * row);
  return turned;
}

async function roundTrip(cli, samples, shots) {
  const { PNG } = require('pngjs');
  const { chromium } = require('playwright-core');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'orbisfold-pages-'));
  const browser = await chromium.launch({
    executablePath: findChromium(),
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  let failures = 0;
  try {
    for (const [index, [sample, options, bound, turned]] of roundTripCases.entries()) {
      const name = `${index}_${path.parse(sample).name}`;
      const source = PNG.sync.read(fs.readFileSync(path.join(samples, sample)));
      const page = path.join(folder, name + '.html');
      let baked = path.join(samples, sample);
      if (turned) {
        baked = path.join(folder, name + '_turned.png');
        fs.writeFileSync(baked, PNG.sync.write(upsideDown(source)));
      }
      bake(cli, [baked, '-o', path.join(folder, name + '.png'), ...options,
                 '--model', path.join(folder, name + '.glb'), '--view', page]);
      const tab = await browser.newPage({ viewport: { width: source.width, height: source.height },
                                          deviceScaleFactor: 1 });
      const errors = [];
      tab.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
      tab.on('pageerror', (e) => errors.push(e.message));
      await tab.goto('file://' + page);
      const webgl = await tab.evaluate(() => {
        const canvas = document.createElement('canvas');
        return !!(canvas.getContext('webgl2') || canvas.getContext('webgl'));
      });
      if (!webgl) fail('this Chromium has no WebGL (software WebGL through SwiftShader did not start)');
      const info = await tab.evaluate(async () => {
        await window.orbisfoldViewer.ready;
        window.orbisfoldViewer.setView('front', { margin: 0, chrome: false });
        return window.orbisfoldViewer.info;
      });
      let shot = PNG.sync.read(await tab.screenshot());
      if (turned) shot = upsideDown(shot);
      await tab.close();
      if (shots) fs.writeFileSync(path.join(shots, name + '_front.png'), PNG.sync.write(shot));
      if (errors.length) fail(`${name}: the page logged errors: ${errors.join(' | ')}`);

      // Mean error inside the silhouette against the picture moved `shift`
      // pixels to the right.
      const meanError = (shift) => {
        let sum = 0, count = 0;
        for (let y = 0; y < source.height; ++y) {
          for (let x = 0; x < source.width; ++x) {
            if (!inside(info, x, y, 3) || x < shift) continue;
            const i = 4 * (y * source.width + x), j = 4 * (y * source.width + x - shift);
            for (let c = 0; c < 3; ++c) sum += Math.abs(shot.data[i + c] - source.data[j + c]);
            count += 3;
          }
        }
        if (!count) fail(`${name}: the silhouette holds no pixel`);
        return sum / count;
      };
      const mean = meanError(0), moved = meanError(2);
      const right = mean <= bound && moved > bound;
      console.log(`${name} (${options.join(' ')}): mean error ${mean.toFixed(2)}, moved 2 pixels ` +
                  `${moved.toFixed(2)}, bound ${bound}: ${right ? 'ok' : 'FAILED'}`);
      if (!right) failures += 1;
    }
  } finally {
    await browser.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  if (failures) fail(`${failures} front views differ from their pictures`);
}

const [mode, cli, samples, shots] = process.argv.slice(2);
if (!mode || !cli || !samples) fail('usage: model_suite.cjs validate|round-trip CLI SAMPLES_DIR [SCREENSHOT_DIR]');
const run = mode === 'validate' ? validate(cli, samples) : mode === 'round-trip' ? roundTrip(cli, samples, shots) : null;
if (!run) fail('unknown mode ' + mode);
run.catch((error) => fail(String((error && error.stack) || error)));
