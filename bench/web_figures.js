// Figures of the browser build, printed, never judged:
//   - build-web's sizes, raw and gzipped;
//   - the page's load until the first picture is shown;
//   - Chromium's processor seconds per wall second while the page plays a
//     key script, against a bare page that draws a 320x200 canvas every
//     animation frame, in the same run;
//   - the Node.js program's player phases a processor second against the
//     native one's, start-up apart.
//
// usage: node bench/web_figures.js [SECONDS]   (after scripts/test.sh or
// scripts/web.sh build and the native build; tests/web holds Playwright).
// The figures depend on the machine and what else runs on it.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { chromium } = require(path.join(__dirname, '../tests/web/node_modules/playwright-core'));

const root = path.resolve(__dirname, '..');
const pageFolder = path.join(root, 'build-web/page');
const native = path.join(root, 'build/src/app/varlok');
const nodeProgram = path.join(root, 'build-web/varlok-node.js');
const keys = path.join(root, 'tests/replay/long-game.keys');
const seconds = Number(process.argv[2] || 20);

const barePage = `<!DOCTYPE html><body style="margin:0;background:#000">
<canvas id="c" width="320" height="200" style="width:960px;height:720px;image-rendering:pixelated"></canvas>
<script>
const c = document.getElementById('c').getContext('2d');
const picture = c.createImageData(320, 200);
let frame = 0;
function draw() {
  const pixels = new Uint32Array(picture.data.buffer);
  for (let i = 0; i < pixels.length; i++) pixels[i] = 0xFF000000 | ((i + frame) & 0xFF) << 8;
  c.putImageData(picture, 0, 0);
  frame++;
  requestAnimationFrame(draw);
}
requestAnimationFrame(draw);
</script></body>`;

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
function serve(request, response) {
  const url = new URL(request.url, 'http://localhost');
  if (url.pathname === '/bare.html') return response.writeHead(200, { 'Content-Type': 'text/html' }).end(barePage);
  if (url.pathname === '/play.keys') return response.writeHead(200).end(fs.readFileSync(keys));
  const file = path.join(pageFolder, url.pathname === '/' ? 'index.html' : path.normalize(url.pathname));
  fs.readFile(file, (error, data) => {
    if (error) return response.writeHead(404).end();
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'text/plain' }).end(data);
  });
}

// Processor seconds of a process's descendants (the browser's processes,
// for this one).
function treeSeconds(rootPid) {
  const parents = new Map();
  const ticks = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    } catch (error) { /* gone meanwhile */ }
  }
  let total = 0;
  for (const [pid, count] of ticks) {
    for (let p = parents.get(pid); p > 1; p = parents.get(p)) {
      if (p === rootPid) { total += count; break; }
      if (!parents.has(p)) break;
    }
  }
  return total / 100;
}

async function load(browser, origin, address, wait) {
  const page = await browser.newPage({ viewport: { width: 960, height: 720 } });
  await page.goto(origin + address);
  await page.waitForFunction(wait, null, { timeout: 30000 });
  return page;
}

async function cpuPerSecond(browser, origin, address, wait) {
  const page = await load(browser, origin, address, wait);
  await page.waitForTimeout(1000);
  const pid = process.pid;
  const cpuBefore = treeSeconds(pid);
  const wallBefore = process.hrtime.bigint();
  await page.waitForTimeout(seconds * 1000);
  const cpu = treeSeconds(pid) - cpuBefore;
  const wall = Number(process.hrtime.bigint() - wallBefore) / 1e9;
  await page.close();
  return cpu / wall;
}

// Processor seconds of this process's children that have ended.
function childSeconds() {
  const stat = fs.readFileSync('/proc/self/stat', 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[13]) + Number(fields[14])) / 100;
}

// Player phases a processor second of a long headless run of random keys,
// start-up apart: the phases are counted from a traced run, and timed in runs
// without a trace, which would time the trace's writing; the processor time of
// a run that stops at its first poll is taken off.
function phasesPerSecond(command, args, keyFile, polls) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varlok-speed-'));
  const run = (maxPolls, trace) => {
    fs.rmSync(path.join(folder, 'HISCORE'), { force: true });
    const extra = trace ? ['--trace', path.join(folder, 'trace.jsonl')] : [];
    const before = childSeconds();
    execFileSync(command, [...args, '--headless', '--keys', keyFile, '--max-polls', String(maxPolls), '--hiscore',
      path.join(folder, 'HISCORE'), ...extra], { cwd: folder, stdio: 'pipe' });
    return childSeconds() - before;
  };
  run(polls, true);
  const phases = Number(execFileSync('grep', ['-c', '^{"t":"phase"', path.join(folder, 'trace.jsonl')]));
  fs.rmSync(path.join(folder, 'trace.jsonl'));
  const startUp = Math.min(run(1, false), run(1, false));
  const whole = Math.min(run(polls, false), run(polls, false));
  fs.rmSync(folder, { recursive: true });
  return { perSecond: phases / (whole - startUp), seconds: whole - startUp, startUp };
}

(async () => {
  console.log('build-web sizes (raw / gzip -9):');
  for (const file of ['page/varlok.wasm', 'page/varlok.js', 'page/page.js', 'page/sound_worklet.js', 'varlok-node.wasm',
    'varlok-node.js']) {
    const data = fs.readFileSync(path.join(root, 'build-web', file));
    console.log(`  ${file}: ${data.length} / ${zlib.gzipSync(data, { level: 9 }).length} bytes`);
  }

  const server = http.createServer(serve);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    const loads = [];
    for (let i = 0; i < 5; i++) {
      const page = await load(browser, origin, '/', () => window.varlok && window.varlok.firstFrameMs !== null);
      loads.push(await page.evaluate(() => window.varlok.firstFrameMs));
      await page.close();
    }
    loads.sort((a, b) => a - b);
    console.log(`load to the first picture: median ${loads[2].toFixed(0)} ms (of 5: ${loads.map((ms) => ms.toFixed(0)).join(' ')})`);

    const game = await cpuPerSecond(browser, origin, '/?keys=/play.keys',
      () => window.varlok && window.varlok.firstFrameMs !== null);
    const bare = await cpuPerSecond(browser, origin, '/bare.html', () => true);
    console.log(`Chromium processor seconds per wall second over ${seconds} s: playing ${game.toFixed(3)}, ` +
      `bare canvas ${bare.toFixed(3)}, ratio ${(game / bare).toFixed(2)} (goal at most 1.2)`);
  } finally {
    await browser.close();
    server.close();
  }

  // Enough polls for several processor seconds of the native program.
  const polls = 8000000;
  const randomKeys = path.join(os.tmpdir(), `varlok-random-${process.pid}.keys`);
  fs.writeFileSync(randomKeys, execFileSync('python3', [path.join(root, 'tools/random_keys.py'), '--seed', '5',
    '--polls', String(polls)], { maxBuffer: 1 << 30 }));
  const nativeSpeed = phasesPerSecond(native, [], randomKeys, polls);
  const nodeSpeed = phasesPerSecond(process.execPath, [nodeProgram], randomKeys, polls);
  fs.rmSync(randomKeys);
  console.log(`player phases a processor second, headless, ${polls} polls, start-up apart: ` +
    `native ${nativeSpeed.perSecond.toFixed(0)} (${nativeSpeed.seconds.toFixed(1)} s), ` +
    `Node.js ${nodeSpeed.perSecond.toFixed(0)} (${nodeSpeed.seconds.toFixed(1)} s), ` +
    `ratio ${(nodeSpeed.perSecond / nativeSpeed.perSecond).toFixed(2)} (goal at least 0.8); start-up ` +
    `${(nativeSpeed.startUp * 1000).toFixed(0)} and ${(nodeSpeed.startUp * 1000).toFixed(0)} ms; ` +
    `on ${os.cpus().length} cores`);
})();
