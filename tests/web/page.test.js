// The page in Chromium, driven by Playwright's library: it must show what
// the headless program shows, replay a key script to the same trace and
// screen, take typed keys, freeze while nobody looks, keep the high score
// and every finished game, play them back, lay its controls out around the
// picture and never over it, play offline, and read outside key scripts
// only to their bounds.
//
// usage: node --test tests/web/   (VARLOK_PAGE: the built page, default
// build-web/page; VARLOK_BINARY: the native program, default
// build/src/app/varlok; VARLOK_SERVER: the score server, default
// build/src/server/varlok-server, its test skipped when it is not built;
// CHROMIUM: the browser, default /usr/bin/chromium)
'use strict';

const assert = require('node:assert/strict');
const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const { after, before, describe, test } = require('node:test');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '../..');
const pageFolder = path.resolve(process.env.VARLOK_PAGE || path.join(root, 'build-web/page'));
const binary = path.resolve(process.env.VARLOK_BINARY || path.join(root, 'build/src/app/varlok'));
const scoreServer = path.resolve(process.env.VARLOK_SERVER || path.join(root, 'build/src/server/varlok-server'));
const corpus = path.join(root, 'tests/replay');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'varlok-web-'));

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.json': 'application/json', '.png': 'image/png' };

// Endless downloads, made as they are read: how many bytes each sent.
const sent = {};
function endless(name, line, response) {
  sent[name] = 0;
  const chunk = Buffer.from(line.repeat(Math.ceil(65536 / line.length)));
  response.writeHead(200, { 'Content-Type': 'text/plain' });
  const more = () => {
    while (!response.destroyed && sent[name] < 1 << 30) {
      sent[name] += chunk.length;
      if (!response.write(chunk)) return;
    }
    response.end();
  };
  response.on('drain', more);
  more();
}

// The page's files (with `replaced` ones instead), key scripts under
// /keys/, and endless ones.
function pageServer(replaced = {}) {
  return http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    if (url.pathname === '/endless-line.keys') return endless(url.pathname, 'A', response);
    if (url.pathname === '/endless-keys.keys') return endless(url.pathname, '1 y\n', response);
    if (replaced[url.pathname] !== undefined) {
      return response.writeHead(200, { 'Content-Type': types[path.extname(url.pathname)] || 'text/html' })
        .end(replaced[url.pathname]);
    }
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
  });
}

async function listen(server) {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return `http://127.0.0.1:${server.address().port}`;
}

let server;
let origin;
let browser;
before(async () => {
  server = pageServer();
  origin = await listen(server);
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
});
after(async () => {
  await browser?.close();
  server?.closeAllConnections();
  server?.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// The native headless run of a key script, from no high-score file or from
// a copy of `hiscore`.
function nativeRun(keys, maxPolls, hiscore) {
  const folder = fs.mkdtempSync(path.join(work, 'native-'));
  if (hiscore) fs.copyFileSync(hiscore, path.join(folder, 'HISCORE'));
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

async function openPage(context, query = '', at = origin) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(`${at}/${query}`, { waitUntil: 'domcontentloaded' });
  return { page, problems };
}

function waitDone(page, seconds) {
  return page.waitForFunction(() => window.varlok && window.varlok.done, null, { timeout: seconds * 1000 });
}

function waitShown(page) {
  return page.waitForFunction(() => window.varlok && window.varlok.screen() !== null, null, { timeout: 30000 });
}

function waitStop(page, stop, seconds = 30) {
  return page.waitForFunction((wanted) => window.varlok.stop === wanted, stop, { timeout: seconds * 1000 });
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

// A game of the player's in which the cannon never moves: the bats end it
// within a minute or two, with the score 0, which is a high score over
// an empty file.
async function playIdleGame(page) {
  await waitShown(page);
  await page.keyboard.press('y');
  await page.keyboard.press('Space');
  await waitStop(page, 'playerPhase');
  await waitStop(page, 'gameOverPrompt', 180);
}
const idleHiscore = Array.from(fs.readFileSync(path.join(corpus, 'idle-45.hiscore-after')));

async function hallGames(page) {
  return page.evaluate(async () => (await window.varlok.hall.top(10)).games);
}

// The script of the corpus's short game, carrying its starting high score.
function shortGameWithHiscore() {
  const hiscore = fs.readFileSync(path.join(corpus, 'start-1.hiscore')).toString('base64');
  const keys = fs.readFileSync(path.join(corpus, 'short-game.keys'), 'utf8').replace(/^#.*\n/gm, '');
  return keys.replace('seconds 03\n', `seconds 03\nhiscore ${hiscore}\n`);
}

// The boxes of the controls a player sees.
function controlBoxes(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('button, input, #legend, #message'))
    .filter((element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden')
    .map((element) => {
      const box = element.getBoundingClientRect();
      return { what: element.id || element.textContent.trim() || element.tagName, left: box.left, top: box.top,
        right: box.right, bottom: box.bottom };
    }));
}

async function pictureBox(page) {
  return page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height };
  });
}

// Every control lies outside the picture, and nothing covers any part of
// it (the status line along its top included).
async function checkAroundThePicture(page, where) {
  const picture = await pictureBox(page);
  const viewport = page.viewportSize();
  assert.ok(picture.width > 0 && picture.width * 3 === picture.height * 4, `${where}: a 4:3 picture, ${picture.width}x${picture.height}`);
  assert.ok(picture.left >= 0 && picture.top >= 0 && picture.right <= viewport.width && picture.bottom <= viewport.height,
    `${where}: the picture in sight`);
  for (const box of await controlBoxes(page)) {
    const apart = box.right <= picture.left || box.left >= picture.right || box.bottom <= picture.top ||
      box.top >= picture.bottom;
    assert.ok(apart, `${where}: ${box.what} lies over the picture`);
    assert.ok(box.left >= 0 && box.right <= viewport.width + 0.5 && box.top >= 0 && box.bottom <= viewport.height + 0.5,
      `${where}: ${box.what} out of sight`);
  }
  const covered = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    const found = [];
    for (let row = 0; row < 25; row++) {
      for (let column = 0; column < 40; column++) {
        const element = document.elementFromPoint(box.left + (column + 0.5) * box.width / 40,
          box.top + (row + 0.5) * box.height / 25);
        if (element !== canvas) found.push(`${row},${column}`);
      }
    }
    return found;
  });
  assert.deepEqual(covered, [], `${where}: text cells of the picture covered`);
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

    const context = await browser.newContext({ viewport: { width: 1280, height: 1040 } });
    const { page, problems } = await openPage(context, '?keys=/keys/title.keys&max-polls=1');
    await waitDone(page, 30);
    assert.deepEqual(problems, []);
    assert.deepEqual(await page.evaluate(() => window.varlok.screen()), native.screen);

    // The picture as shown, 4:3 and sharp: each of its 320x200 pixels, read
    // at its middle, has the colour of the native program's picture.
    const box = await page.locator('#screen').boundingBox();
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
      const count = { above: 0, notice: 0 };
      for (let y = 0; y < 200; y++) {
        for (let x = 0; x < 320; x++) {
          const sx = Math.floor((x + 0.5) * width / 320);
          const sy = Math.floor((y + 0.5) * height / 200);
          for (let c = 0; c < 3; c++) {
            if (shownPixels[(sy * width + sx) * 4 + c] !== wantedPixels[(y * 320 + x) * 4 + c]) {
              count[y < 200 - 9 ? 'above' : 'notice']++;
              break;
            }
          }
        }
      }
      return count;
    }, [{ data: shot, width: box.width, height: box.height }, expected]);
    // Along the bottom the page's notice over the picture: the machine's
    // screen never holds it.
    assert.deepEqual(differing, { above: 0, notice: differing.notice });
    assert.ok(differing.notice > 0, 'the notice shows over the picture');
    await context.close();
  });

  test('a key script given by address plays the native game, the player\'s high score untouched, and then the ' +
    'player plays', async () => {
    fs.copyFileSync(path.join(corpus, 'short-game.keys'), path.join(work, 'short-game.keys'));
    const native = nativeRun(path.join(work, 'short-game.keys'));
    assert.ok(native.hiscore.some((byte) => byte !== 0), 'the native run writes a high score');

    const context = await browser.newContext();
    const { page, problems } = await openPage(context, '?keys=/keys/short-game.keys');
    await waitDone(page, 120);
    assert.deepEqual(problems, []);
    assert.equal(await page.evaluate(() => window.varlok.trace()), native.trace);
    assert.deepEqual(await page.evaluate(() => window.varlok.screen()), native.screen);
    assert.ok(await page.evaluate(() => window.varlok.soundedSamples) > 0, 'the page sounded');
    assert.deepEqual(await page.evaluate(() => Array.from(FS.readFile('/storage/HISCORE'))), []);
    assert.deepEqual(await hallGames(page), [], 'a game played back is never kept');

    // Its farewell stays, and Enter starts a program of the player's.
    assert.equal(await page.evaluate(() => window.varlok.notice()), 'Enter or Space: play again');
    assert.ok(await page.locator('#again').isVisible());
    await page.keyboard.press('Enter');
    await waitStop(page, 'colourQuestion');
    assert.equal(await page.evaluate(() => window.varlok.watching), false);
    await page.reload();
    await waitShown(page);
    assert.deepEqual(await page.evaluate(() => Array.from(FS.readFile('/storage/HISCORE'))), []);
    await context.close();
  });

  test('typed keys move the cannon and fire, P pauses with a notice, game time stands still while the page is ' +
    'hidden or unfocused, and the shared keys replay the game',
    async () => {
      const context = await browser.newContext();
      const { page, problems } = await openPage(context);
      await waitShown(page);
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

      await page.keyboard.press('p');
      await waitStop(page, 'pause');
      assert.equal(await page.evaluate(() => window.varlok.notice()), 'Paused \u2014 any key');
      await page.keyboard.press('a');
      await waitStop(page, 'playerPhase');
      assert.equal(await page.evaluate(() => window.varlok.notice()), '');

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

      // X leaves the game: its last picture stays, saying how to go on, and
      // Play again (or Enter, or Space) starts a new program.
      await page.keyboard.press('x');
      await waitDone(page, 10);
      assert.ok(await page.locator('#again').isVisible(), 'Play again shows');
      assert.equal(await page.evaluate(() => window.varlok.notice()), 'Enter or Space: play again');
      await page.click('#again');
      await waitStop(page, 'colourQuestion');
      await page.keyboard.press('x');
      await page.keyboard.press('n');
      await page.keyboard.press('x');
      await waitDone(page, 10);
      await page.keyboard.press('Space');
      await waitStop(page, 'colourQuestion');
      assert.deepEqual(problems, []);
      await context.close();
    });

  test('the page\'s own keys work from the keyboard, and the browser keeps its keys; a clicked button keeps no focus',
    async () => {
      const context = await browser.newContext();
      const { page, problems } = await openPage(context);
      await waitShown(page);
      await page.evaluate(() => {
        window.fullScreenAsked = 0;
        document.documentElement.requestFullscreen = () => {
          window.fullScreenAsked += 1;
          return Promise.resolve();
        };
      });
      // The notice of a key read at once, as it lasts two seconds.
      const noticeAfter = (code, key, modifiers) => page.evaluate(([c, k, m]) => {
        window.dispatchEvent(new KeyboardEvent('keydown', { code: c, key: k, cancelable: true, ...m }));
        return window.varlok.notice();
      }, [code, key, modifiers]);
      assert.equal(await noticeAfter('KeyM', 'm', { ctrlKey: true }), 'Sound off');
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

      // Mute clicked: the focus stays where it was, so Space is the game's.
      await page.click('#mute');
      assert.equal(await page.locator('#mute').textContent(), 'Mute');
      assert.notEqual(await page.evaluate(() => document.activeElement.id), 'mute');
      await page.keyboard.press('y');
      await page.keyboard.press('Space');
      await waitStop(page, 'playerPhase');
      assert.equal(await page.locator('#mute').textContent(), 'Mute');
      // The volume, with its notice.
      assert.equal(await page.evaluate(() => {
        const volume = document.getElementById('volume');
        volume.value = '40';
        volume.dispatchEvent(new Event('input'));
        return window.varlok.notice();
      }), 'Volume 40%');
      assert.deepEqual(problems, []);
      await context.close();
    });

  test('the controls lie around the picture at every size, touch keys show at the waits they answer, and they play',
    async () => {
      const sizes = [[390, 844, true], [844, 390, true], [1024, 768, true], [1920, 1080, true], [1024, 768, false],
        [1280, 800, false]];
      for (const [width, height, touch] of sizes) {
        const where = `${width}x${height}${touch ? ' with touch' : ''}`;
        const context = await browser.newContext({ viewport: { width, height }, hasTouch: touch, isMobile: touch });
        const { page, problems } = await openPage(context);
        await waitShown(page);
        await waitStop(page, 'colourQuestion');
        await checkAroundThePicture(page, where);
        if (touch) {
          const shown = async () => page.evaluate(() => Array.from(document.querySelectorAll('#act .prompt button'))
            .filter((button) => button.getClientRects().length > 0).map((button) => button.dataset.key));
          assert.deepEqual(await shown(), ['Y', 'N'], `${where}: at the colour question`);
          await page.tap('#act button[data-key="Y"]');
          await waitStop(page, 'startPrompt');
          assert.deepEqual(await shown(), [], `${where}: at the start prompt`);
          await page.tap('#act button[data-key="Space"]');
          await waitStop(page, 'playerPhase');
          assert.deepEqual(await shown(), ['P'], `${where}: in play`);
          await checkAroundThePicture(page, `${where}, in play`);
          await page.tap('#move button[data-key="Ins"]');
          await untilPhases(page, (played) => played.some((phase) => phase.cannonDX < 0), 'the cannon moved left');
          await page.tap('#act button[data-key="P"]');
          await waitStop(page, 'pause');
        }
        // The hall of fame's buttons and the end's lie outside it too.
        await page.click('#hall');
        await checkAroundThePicture(page, `${where}, the hall open`);
        await page.click('#hall-close');
        assert.deepEqual(problems, []);
        await context.close();
      }
    });

  test('a finished game is kept in the hall of fame, listed over the picture, and watched to its final screen, ' +
    'faster, without being kept again', async () => {
    const context = await browser.newContext();
    const { page, problems } = await openPage(context);
    await playIdleGame(page);
    assert.deepEqual(await page.evaluate(() => Array.from(FS.readFile('/storage/HISCORE'))), idleHiscore);
    let games = [];
    for (const giveUp = Date.now() + 5000; games.length === 0 && Date.now() < giveUp;) {
      games = await hallGames(page);
    }
    assert.equal(games.length, 1);
    const [game] = games;
    assert.equal(game.score, 0);
    assert.equal(game.game, 1);
    assert.equal(game.monochrome, false);
    assert.equal(game.hiscore, '');
    assert.match(game.keys, /^seconds \d\d\n\d+ y\n\d+ Space\n$/);
    // The bats' own game lasts from about twenty seconds to over a minute,
    // as the clock's seconds start it.
    assert.ok(game.length > 10 && game.length < 180, `a game of ${game.length} s`);
    // It replays natively to the final screen the page shows.
    const keys = path.join(work, 'idle-kept.keys');
    fs.writeFileSync(keys, game.keys);
    const final = nativeRun(keys, game.polls).screen;
    await page.waitForFunction((wanted) => JSON.stringify(window.varlok.screen()) === wanted, JSON.stringify(final),
      { timeout: 10000, polling: 250 });

    // The list, drawn over the picture, never into the machine's screen.
    await page.click('#hall');
    await page.waitForFunction(() => window.varlok.panel.some((line) =>
      /^ {3}1 {6}0 {2}\d{4}-\d\d-\d\d {4}0:\d\d {2}yes$/.test(line)));
    assert.deepEqual(await page.evaluate(() => window.varlok.screen()), final);
    const [saved] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('s')]);
    assert.equal(fs.readFileSync(await saved.path(), 'utf8'), game.keys);

    // Watched at 16 times its speed, to its final screen.
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => window.varlok.watching), true);
    await page.keyboard.press('f');
    await page.keyboard.press('f');
    await waitDone(page, 20);
    assert.deepEqual(await page.evaluate(() => window.varlok.screen()), final);
    assert.equal(await page.evaluate(() => window.varlok.notice()), 'Any key: back to your game');
    assert.equal((await hallGames(page)).length, 1, 'a game watched is not kept again');
    await page.keyboard.press('a');
    await page.waitForFunction(() => !window.varlok.watching);
    assert.equal(await page.evaluate(() => window.varlok.stop), 'gameOverPrompt');
    await page.keyboard.press('Enter');
    await waitStop(page, 'playerPhase');
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('a high score the browser fails to save is kept for the page\'s life, the stored file unchanged, and the ' +
    'player told in plain words', async () => {
    const context = await browser.newContext();
    const { page, problems } = await openPage(context);
    await page.waitForFunction(() => window.FS && window.varlok && window.varlok.screen() !== null);
    await page.evaluate(() => {
      const sync = FS.syncfs;
      FS.syncfs = (populate, done) => (populate ? sync(populate, done)
        : done(new DOMException('The quota has been exceeded.', 'QuotaExceededError')));
    });
    await playIdleGame(page);
    assert.deepEqual(problems, []);
    assert.deepEqual(await page.evaluate(() => Array.from(FS.readFile('/storage/HISCORE'))), idleHiscore);
    const told = await page.locator('#message').textContent();
    assert.match(told, /did not let the page keep the high score/);
    assert.doesNotMatch(told, /DOMException|QuotaExceeded/);
    await page.reload();
    await waitShown(page);
    assert.deepEqual(await page.evaluate(() => Array.from(FS.readFile('/storage/HISCORE'))), []);
    await context.close();
  });

  test('a higher score another tab stored meanwhile is read again under the lock and kept', async () => {
    const higher = Array.from(fs.readFileSync(path.join(corpus, 'start-50000.hiscore')));
    const context = await browser.newContext();
    const playing = await openPage(context);
    await waitShown(playing.page);
    const other = await openPage(context, '?max-polls=1');
    await waitDone(other.page, 30);
    await other.page.evaluate((bytes) => new Promise((resolve, reject) => {
      FS.writeFile('/storage/HISCORE', new Uint8Array(bytes));
      FS.syncfs(false, (error) => (error ? reject(error) : resolve()));
    }), higher);

    await playIdleGame(playing.page);
    await playing.page.waitForTimeout(500);
    assert.deepEqual([...playing.problems, ...other.problems], []);
    assert.deepEqual(await playing.page.evaluate(() => Array.from(FS.readFile('/storage/HISCORE'))), higher);
    await other.page.reload();
    await waitShown(other.page);
    assert.deepEqual(await other.page.evaluate(() => Array.from(FS.readFile('/storage/HISCORE'))), higher);
    await context.close();
  });

  test('a key script dropped on the page is watched against its own starting high score, and a bad one is ' +
    'refused by its name', async () => {
    const native = nativeRun(path.join(corpus, 'short-game.keys'), undefined, path.join(corpus, 'start-1.hiscore'));
    const context = await browser.newContext();
    const { page, problems } = await openPage(context);
    await waitStop(page, 'colourQuestion');
    const drop = (text, name) => page.evaluate(([content, fileName]) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([content], fileName));
      window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, cancelable: true }));
    }, [text, name]);

    await drop('seconds 03\n1 y\n2 nope\n', 'bad.keys');
    await page.waitForFunction(() => !document.getElementById('message').hidden);
    assert.equal(await page.locator('#message').textContent(), 'bad.keys:3: unknown key \'nope\'');
    assert.equal(await page.evaluate(() => window.varlok.watching), false);

    await drop(shortGameWithHiscore(), 'short.keys');
    await page.waitForFunction(() => window.varlok.watching);
    await page.keyboard.press('f');
    await page.keyboard.press('f');
    await waitDone(page, 30);
    assert.equal(await page.evaluate(() => window.varlok.trace()), native.trace);
    assert.deepEqual(await page.evaluate(() => window.varlok.screen()), native.screen);
    assert.deepEqual(await page.evaluate(() => Array.from(FS.readFile('/storage/HISCORE'))), []);
    assert.deepEqual(await hallGames(page), []);
    // Any key goes back to the player's program, where it stood.
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !window.varlok.watching);
    assert.equal(await page.evaluate(() => window.varlok.stop), 'colourQuestion');
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('a key script by address is refused at the program\'s bounds, read no further, naming its address', async () => {
    fs.writeFileSync(path.join(work, 'long-hiscore.keys'), `seconds 03\nhiscore ${'A'.repeat(6004)}\n`);
    // An address where nothing listens.
    const gone = http.createServer();
    const closed = await listen(gone);
    await new Promise((resolve) => gone.close(resolve));
    const cases = [
      ['/endless-line.keys', '/endless-line.keys:1: a line longer than 1,000 bytes'],
      ['/endless-keys.keys', /^\/endless-keys\.keys:\d+: the script goes on past 64 MiB, the most a key script may hold$/],
      ['/keys/long-hiscore.keys', '/keys/long-hiscore.keys:2: a hiscore line longer than 6,000 bytes'],
      ['/keys/missing.keys', 'cannot fetch the key script /keys/missing.keys: 404 Not Found'],
      [`${closed}/refused.keys`, new RegExp(`^cannot fetch the key script ${closed}/refused\\.keys: `)],
    ];
    const context = await browser.newContext();
    for (const [keys, message] of cases) {
      const { page, problems } = await openPage(context, `?keys=${encodeURIComponent(keys)}`);
      // 64 MiB read on a busy machine takes a while.
      await waitDone(page, 90);
      const told = await page.locator('#message').textContent();
      if (typeof message === 'string') assert.equal(told, message);
      else assert.match(told, message);
      assert.equal(await page.evaluate(() => window.varlok.status), 2);
      assert.deepEqual(problems, []);
      // Play again starts a program of the player's.
      await page.keyboard.press('Enter');
      await waitStop(page, 'colourQuestion');
      await page.close();
    }
    assert.ok(sent['/endless-line.keys'] < 16 << 20, `the endless line went on for ${sent['/endless-line.keys']} bytes`);
    assert.ok(sent['/endless-keys.keys'] < 96 << 20, `the endless script went on for ${sent['/endless-keys.keys']} bytes`);
    await context.close();
  });

  test('without IndexedDB, or with it blocked, the game plays with its high score in memory and a plain notice',
    async () => {
      const removals = {
        missing: () => Object.defineProperty(window, 'indexedDB', { configurable: true, get: () => undefined }),
        blocked: () => {
          IDBFactory.prototype.open = () => { throw new DOMException('The user denied permission.', 'SecurityError'); };
        },
      };
      for (const [how, removal] of Object.entries(removals)) {
        const context = await browser.newContext();
        await context.addInitScript(removal);
        const { page, problems } = await openPage(context);
        await waitShown(page);
        assert.match(await page.locator('#message').textContent(), /keeps nothing for this page.*only until it is closed/,
          how);
        await page.keyboard.press('y');
        await page.keyboard.press('Space');
        await waitStop(page, 'playerPhase');
        await page.evaluate(() => window.varlok.hall.add({ score: 10, game: 1, polls: 5, length: 1, monochrome: false,
          date: new Date().toISOString(), keys: 'seconds 01\n', hiscore: '', version: '1' }));
        assert.equal((await hallGames(page)).length, 1, `${how}: the hall in memory`);
        assert.deepEqual(problems, [], how);
        await context.close();
      }
    });

  test('the service worker plays the page offline, never serves an old build, and leaves /api/ and key scripts ' +
    'alone', async () => {
    const replaced = {};
    const own = pageServer(replaced);
    const at = await listen(own);
    fs.writeFileSync(path.join(work, 'offline.keys'), 'seconds 03\n1 y\n');
    const context = await browser.newContext();
    const { page, problems } = await openPage(context, '', at);
    await waitShown(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await page.evaluate(() => Promise.allSettled([fetch('api/top'), fetch('keys/offline.keys')]));
    const cached = await page.evaluate(async () => {
      const urls = [];
      for (const name of await caches.keys()) {
        for (const request of await (await caches.open(name)).keys()) urls.push(new URL(request.url).pathname);
      }
      return urls.sort();
    });
    const files = fs.readdirSync(pageFolder).filter((name) => name !== 'service_worker.js').map((name) => `/${name}`);
    assert.deepEqual(cached, files.sort());

    // A new build deployed: the next load shows it.
    replaced['/'] = fs.readFileSync(path.join(pageFolder, 'index.html'), 'utf8')
      .replace('<title>Varlok</title>', '<title>Varlok, the new build</title>');
    replaced['/index.html'] = replaced['/'];
    await page.reload();
    await waitShown(page);
    assert.equal(await page.title(), 'Varlok, the new build');

    // Offline: the page loads and plays; the API and key scripts are not
    // answered from the cache.
    own.closeAllConnections();
    await new Promise((resolve) => own.close(resolve));
    await page.reload();
    await waitShown(page);
    await page.keyboard.press('y');
    await page.keyboard.press('Space');
    await waitStop(page, 'playerPhase');
    const offline = await page.evaluate(async () => Promise.all(['api/top', 'keys/offline.keys'].map((url) =>
      fetch(url).then((response) => `answered ${response.status}`, () => 'failed'))));
    assert.deepEqual(offline, ['failed', 'failed']);
    const link = await openPage(context, '?keys=/keys/offline.keys', at);
    await waitDone(link.page, 20);
    assert.match(await link.page.locator('#message').textContent(), /^cannot fetch the key script \/keys\/offline\.keys: /);
    assert.deepEqual([...problems, ...link.problems], []);
    await context.close();
  });

  test('served by varlok-server, the hall has a world tab: a game sent with a name is verified, listed as text ' +
    'and watched', { skip: !fs.existsSync(scoreServer) && 'varlok-server is not built' }, async () => {
    const database = path.join(work, 'scores.sqlite');
    const serving = spawn(scoreServer, ['--port', '0', '--page', pageFolder, '--database', database],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    try {
      const line = await new Promise((resolve, reject) => {
        readline.createInterface({ input: serving.stdout }).once('line', resolve);
        serving.once('exit', (status) => reject(new Error(`varlok-server ended with ${status}`)));
      });
      const at = line.match(/(http:\/\/\S+)\/ serves/)[1];
      const native = nativeRun(path.join(corpus, 'short-game.keys'), undefined, path.join(corpus, 'start-1.hiscore'));
      const context = await browser.newContext();
      const { page, problems } = await openPage(context, '', at);
      await waitShown(page);
      await page.waitForFunction(() => window.varlok.world);
      // The short game of the corpus, as the page keeps a finished game;
      // and one that claims a score its replay does not show.
      const keys = shortGameWithHiscore();
      const hiscore = fs.readFileSync(path.join(corpus, 'start-1.hiscore')).toString('base64');
      await page.evaluate(([script, bytes]) => Promise.all([4590, 9999].map((score) => window.varlok.hall.add({
        score, game: 1, polls: 490, length: 29, monochrome: false, date: new Date().toISOString(), keys: script,
        hiscore: bytes, version: '1.0.0' }))), [keys, hiscore]);

      await page.click('#hall');
      await page.waitForFunction(() => window.varlok.panel.some((line) => /^ {3}1 {3}9999 /.test(line)));
      const send = async (name) => {
        await page.evaluate(() => { document.getElementById('message').textContent = ''; });
        await page.click('#hall-send');
        await page.fill('#name', name);
        await page.click('#send-go');
        await page.waitForFunction(() => /world's hall/.test(document.getElementById('message').textContent));
        return page.locator('#message').textContent();
      };
      assert.match(await send('Cheat'), /^The world's hall did not take it: .*9999/);
      await page.keyboard.press('ArrowDown');
      const name = '<b>Ann</b> & <i>co</i>';
      assert.match(await send(name), /^Sent to the world's hall as game \d+\.$/);

      await page.click('#hall-world');
      await page.waitForFunction(() => window.varlok.panel.some((line) => / 4590$/.test(line)));
      const lines = await page.evaluate(() => window.varlok.panel);
      assert.ok(lines.includes(`   1  ${name.padEnd(24)}    4590`), lines.join('\n'));
      assert.equal(await page.evaluate(() => document.querySelectorAll('b, i').length), 0);

      // Watched from the world's hall: the native game.
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => window.varlok.watching);
      await page.keyboard.press('f');
      await page.keyboard.press('f');
      await waitDone(page, 30);
      assert.deepEqual(await page.evaluate(() => window.varlok.screen()),
        nativeRun(path.join(corpus, 'short-game.keys'), 490, path.join(corpus, 'start-1.hiscore')).screen);
      assert.ok(native.trace.startsWith(await page.evaluate(() => window.varlok.trace())));
      assert.deepEqual(problems, []);
      await context.close();
    } finally {
      serving.kill('SIGTERM');
    }
  });
});
