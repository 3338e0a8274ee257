// The page in Chromium, driven by Playwright's library: it must show what
// the headless program shows, replay a key script to the same trace and
// screen, take typed keys, freeze while nobody looks, keep the high score
// across a reload, and sound.
//
// usage: node --test tests/web/   (VARLOK_PAGE: the built page, default
// build-web/page; VARLOK_BINARY: the native program, default
// build/src/app/varlok; CHROMIUM: the browser, default /usr/bin/chromium)
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '../..');
const pageFolder = path.resolve(process.env.VARLOK_PAGE || path.join(root, 'build-web/page'));
const binary = path.resolve(process.env.VARLOK_BINARY || path.join(root, 'build/src/app/varlok'));
const corpus = path.join(root, 'tests/replay');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'varlok-web-'));

// The page's files, and key scripts under /keys/.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
function serve(request, response) {
  const url = new URL(request.url, 'http://localhost');
  const file = url.pathname.startsWith('/keys/')
    ? path.join(work, path.basename(url.pathname))
    : path.join(pageFolder, url.pathname === '/' ? 'index.html' : path.normalize(url.pathname));
  fs.readFile(file, (error, data) => {
    if (error) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'text/plain' }).end(data);
  });
}

let server;
let origin;
let browser;
before(async () => {
  server = http.createServer(serve);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
});
after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// The native headless run of a key script, from no high-score file.
function nativeRun(keys, maxPolls) {
  const folder = fs.mkdtempSync(path.join(work, 'native-'));
  const args = ['--headless', '--keys', keys, '--hiscore', path.join(folder, 'HISCORE'), '--trace',
    path.join(folder, 'trace.jsonl'), '--dump-screen', path.join(folder, 'screen.pgm')];
  if (maxPolls !== undefined) args.push('--max-polls', String(maxPolls));
  try {
    execFileSync(binary, args, { cwd: folder, stdio: 'pipe' });
  } catch (error) {
    if (error.status !== 0 && error.status !== 1) throw error;
  }
  const pgm = fs.readFileSync(path.join(folder, 'screen.pgm'));
  return {
    trace: fs.readFileSync(path.join(folder, 'trace.jsonl'), 'utf8'),
    screen: Array.from(pgm.subarray(pgm.length - 64000)),
    hiscore: Array.from(fs.readFileSync(path.join(folder, 'HISCORE'))),
    folder,
  };
}

async function openPage(context, query = '') {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(`${origin}/${query}`);
  return { page, problems };
}

function waitDone(page, seconds) {
  return page.waitForFunction(() => window.varlok && window.varlok.done, null, { timeout: seconds * 1000 });
}

function phases(trace) {
  return trace.split('\n').filter((line) => line.startsWith('{"t":"phase"')).map((line) => JSON.parse(line));
}

// Waits, at the game's real pace, until the player phases so far show what
// `shown` looks for.
async function untilPhases(page, shown, what) {
  const giveUp = Date.now() + 15000;
  while (!shown(phases(await page.evaluate(() => window.varlok.trace())))) {
    assert.ok(Date.now() < giveUp, `never seen: ${what}`);
    await page.waitForTimeout(100);
  }
}

// Each test has a browser context, and so a storage, of its own: they run
// side by side, as most of their time is the game's real pace.
describe('the page', { concurrency: true }, () => {
  test('the page shows what the headless program shows at the same poll', async () => {
    const keys = path.join(work, 'title.keys');
    fs.writeFileSync(keys, 'seconds 03\n');
    const native = nativeRun(keys, 1);
    execFileSync(binary, ['--headless', '--keys', keys, '--max-polls', '1', '--hiscore', path.join(native.folder, 'HISCORE'),
      '--dump-screen', path.join(work, 'title.png')], { cwd: native.folder });

    // Black bars above and below the picture, where the page's buttons stand.
    const context = await browser.newContext({ viewport: { width: 1280, height: 1040 } });
    const { page, problems } = await openPage(context, '?keys=/keys/title.keys&max-polls=1');
    await waitDone(page, 30);
    assert.deepEqual(problems, []);
    assert.deepEqual(await page.evaluate(() => window.varlok.screen()), native.screen);

    // The picture as shown, 4:3 and sharp: each of its 320x200 pixels, read
    // at its middle, has the colour of the native program's picture.
    const box = await page.locator('#screen').boundingBox();
    assert.deepEqual([box.x, box.y, box.width, box.height], [0, 40, 1280, 960]);
    const shot = (await page.screenshot({ clip: box })).toString('base64');
    const expected = fs.readFileSync(path.join(work, 'title.png')).toString('base64');
    const differing = await page.evaluate(async ([shown, wanted]) => {
      async function pixels(base64, width, height) {
        const image = new Image();
        image.src = 'data:image/png;base64,' + base64;
        await image.decode();
        const canvas = new OffscreenCanvas(width, height);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, width, height).data;
      }
      const width = Math.round(shown.width);
      const height = Math.round(shown.height);
      const shownPixels = await pixels(shown.data, width, height);
      const wantedPixels = await pixels(wanted, 320, 200);
      let count = 0;
      for (let y = 0; y < 200; y++) {
        for (let x = 0; x < 320; x++) {
          const sx = Math.floor((x + 0.5) * width / 320);
          const sy = Math.floor((y + 0.5) * height / 200);
          for (let c = 0; c < 3; c++) {
            if (shownPixels[(sy * width + sx) * 4 + c] !== wantedPixels[(y * 320 + x) * 4 + c]) {
              count++;
              break;
            }
          }
        }
      }
      return count;
    }, [{ data: shot, width: box.width, height: box.height }, expected]);
    assert.equal(differing, 0, `${differing} pixels differ from the headless dump`);
    await context.close();
  });

  test('a key script given by address plays the native game, and its high score survives a reload', async () => {
    fs.copyFileSync(path.join(corpus, 'short-game.keys'), path.join(work, 'short-game.keys'));
    const native = nativeRun(path.join(work, 'short-game.keys'));
    assert.ok(native.hiscore.some((byte) => byte !== 0), 'the native run writes a high score');

    const context = await browser.newContext();
    const { page, problems } = await openPage(context, '?keys=/keys/short-game.keys');
    await waitDone(page, 120);
    assert.deepEqual(problems, []);
    const trace = await page.evaluate(() => window.varlok.trace());
    assert.equal(trace, native.trace);
    assert.deepEqual(await page.evaluate(() => window.varlok.screen()), native.screen);
    assert.ok(await page.evaluate(() => window.varlok.soundedSamples) > 0, 'the page sounded');

    await page.reload();
    await page.waitForFunction(() => window.varlok && window.varlok.screen() !== null);
    assert.deepEqual(await page.evaluate(() => Array.from(FS.readFile('/storage/HISCORE'))), native.hiscore);
    await context.close();
  });

  test('typed keys move the cannon and fire, game time stands still while the page is hidden or unfocused, ' +
    'and the shared keys replay the game',
    async () => {
      const context = await browser.newContext();
      const { page, problems } = await openPage(context);
      await page.waitForFunction(() => window.varlok && window.varlok.screen() !== null);
      await page.keyboard.press('y');
      await page.keyboard.press('Space');
      await page.waitForFunction(() => window.varlok.trace().includes('"t":"phase"'), null, { timeout: 10000 });
      await page.keyboard.press('ArrowLeft');
      await untilPhases(page, (played) => played.some((phase) => phase.cannonDX < 0), 'the cannon moved left');
      await page.keyboard.press('ArrowRight');
      await untilPhases(page, (played) => played.slice(played.findIndex((phase) => phase.cannonDX < 0))
        .some((phase) => phase.cannonDX > 0), 'and then right');
      await page.keyboard.press('Space');
      await untilPhases(page, (played) => played.some((phase) =>
        JSON.stringify(phase.shot) !== JSON.stringify(played[0].shot)), 'a shot flew');

      const count = async () => phases(await page.evaluate(() => window.varlok.trace())).length;
      const standsStill = async (freeze, thaw) => {
        await page.evaluate(freeze);
        await page.waitForTimeout(300);
        const before = await count();
        await page.waitForTimeout(1000);
        assert.equal(await count(), before, 'game time went on');
        await page.evaluate(thaw);
        await page.waitForFunction((frozenAt) => window.varlok.trace().split('"t":"phase"').length - 1 > frozenAt,
          before, { timeout: 5000 });
      };
      await standsStill(() => window.dispatchEvent(new Event('blur')), () => window.dispatchEvent(new Event('focus')));
      await standsStill(() => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
        document.dispatchEvent(new Event('visibilitychange'));
      }, () => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
        document.dispatchEvent(new Event('visibilitychange'));
      });
      assert.ok(await page.evaluate(() => window.varlok.soundedSamples) > 0, 'the fire tune sounded');

      // Share: the game's keys as a key script, which the program replays to
      // the same game as far as the page has played it.
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#share')]);
      const shared = path.join(work, 'shared.keys');
      fs.copyFileSync(await download.path(), shared);
      const shown = phases(await page.evaluate(() => window.varlok.trace()));
      const replayed = phases(nativeRun(shared, shown[shown.length - 1].poll).trace);
      assert.deepEqual(replayed, shown);
      assert.deepEqual(problems, []);
      await context.close();
    });

  test('the page\'s own keys work from the keyboard, and the browser keeps its keys', async () => {
    const context = await browser.newContext();
    const { page, problems } = await openPage(context);
    await page.waitForFunction(() => window.varlok && window.varlok.screen() !== null);
    await page.evaluate(() => {
      window.fullScreenAsked = 0;
      document.documentElement.requestFullscreen = () => {
        window.fullScreenAsked += 1;
        return Promise.resolve();
      };
    });
    await page.keyboard.press('Control+m');
    assert.equal(await page.locator('#mute').textContent(), 'Sound');
    await page.keyboard.press('F11');
    await page.keyboard.press('Alt+Enter');
    assert.equal(await page.evaluate(() => window.fullScreenAsked), 2);
    // Which keys the page keeps from the browser: a key event the page's
    // handler saw, and whether it called preventDefault.
    const prevented = await page.evaluate(() => {
      const keys = [['F5', 'F5', {}], ['KeyR', 'r', { ctrlKey: true }], ['Tab', 'Tab', {}], ['F12', 'F12', {}],
        ['Equal', '+', { ctrlKey: true, shiftKey: true }], ['Space', ' ', {}], ['ArrowLeft', 'ArrowLeft', {}],
        ['Backspace', 'Backspace', {}]];
      const seen = {};
      for (const [code, key, modifiers] of keys) {
        const event = new KeyboardEvent('keydown', { code, key, cancelable: true, ...modifiers });
        window.dispatchEvent(event);
        seen[code] = event.defaultPrevented;
      }
      return seen;
    });
    assert.deepEqual(prevented, { F5: false, KeyR: false, Tab: false, F12: false, Equal: false, Space: true,
      ArrowLeft: true, Backspace: true });
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('on a touch screen the buttons start a game and move the cannon', async () => {
    const context = await browser.newContext({ hasTouch: true, isMobile: true, viewport: { width: 800, height: 600 } });
    const { page, problems } = await openPage(context);
    await page.waitForFunction(() => window.varlok && window.varlok.screen() !== null);
    assert.ok(await page.locator('#touch').isVisible(), 'the touch buttons show');
    await page.tap('#touch button[data-key="Y"]');
    await page.tap('#touch button[data-key="Space"]');
    await page.waitForFunction(() => window.varlok.trace().includes('"t":"phase"'), null, { timeout: 10000 });
    await page.tap('#touch button[data-key="Ins"]');
    await untilPhases(page, (played) => played.some((phase) => phase.cannonDX < 0), 'the cannon moved left');
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('a high score the browser fails to save is kept for the page\'s life, the stored file unchanged, and the player told',
    async () => {
      fs.copyFileSync(path.join(corpus, 'short-game.keys'), path.join(work, 'short-game.keys'));
      const native = nativeRun(path.join(work, 'short-game.keys'));
      const context = await browser.newContext();
      const { page, problems } = await openPage(context, '?keys=/keys/short-game.keys');
      await page.waitForFunction(() => window.FS && window.varlok && window.varlok.screen() !== null);
      await page.evaluate(() => {
        const sync = FS.syncfs;
        FS.syncfs = (populate, done) => (populate ? sync(populate, done) : done(new Error('QuotaExceededError')));
      });
      await waitDone(page, 120);
      assert.deepEqual(problems, []);
      // The game went on as the native one, its new high score in memory.
      assert.equal(await page.evaluate(() => window.varlok.trace()), native.trace);
      assert.equal(await page.evaluate(() => window.varlok.status), 0);
      assert.deepEqual(await page.evaluate(() => Array.from(FS.readFile('/storage/HISCORE'))), native.hiscore);
      assert.match(await page.locator('#message').textContent(), /did not let the page keep the high score/);
      await page.reload();
      await page.waitForFunction(() => window.varlok && window.varlok.screen() !== null);
      assert.deepEqual(await page.evaluate(() => Array.from(FS.readFile('/storage/HISCORE'))), []);
      await context.close();
    });

  test('a higher score another tab stored meanwhile is read again under the lock and kept', async () => {
    fs.copyFileSync(path.join(corpus, 'short-game.keys'), path.join(work, 'short-game.keys'));
    const higher = Array.from(fs.readFileSync(path.join(corpus, 'start-50000.hiscore')));
    const native = nativeRun(path.join(work, 'short-game.keys'));
    const context = await browser.newContext();
    const playing = await openPage(context, '?keys=/keys/short-game.keys');
    await playing.page.waitForFunction(() => window.varlok && window.varlok.screen() !== null);

    const other = await openPage(context, '?max-polls=1');
    await waitDone(other.page, 30);
    await other.page.evaluate((bytes) => new Promise((resolve, reject) => {
      FS.writeFile('/storage/HISCORE', new Uint8Array(bytes));
      FS.syncfs(false, (error) => (error ? reject(error) : resolve()));
    }), higher);

    await waitDone(playing.page, 120);
    assert.deepEqual([...playing.problems, ...other.problems], []);
    // The game itself went on as from its empty file; only the write held back.
    assert.equal(await playing.page.evaluate(() => window.varlok.trace()), native.trace);
    assert.deepEqual(await playing.page.evaluate(() => Array.from(FS.readFile('/storage/HISCORE'))), higher);
    await other.page.reload();
    await other.page.waitForFunction(() => window.varlok && window.varlok.screen() !== null);
    assert.deepEqual(await other.page.evaluate(() => Array.from(FS.readFile('/storage/HISCORE'))), higher);
    await context.close();
  });
});
