// The web edition in headless Chromium: the page loads and draws, level 1 is played to a win by
// mouse clicks at the card positions the page reports, the coins are paid, a reload brings the
// profile back from the browser's storage, and a second tab is turned away.
//
//   node play_level1.mjs [DIST]     (DIST: the page's folder, default build-web/dist)
//
// Chromium is Debian's, found on PATH (or PELLAVO_CHROMIUM); Playwright never downloads one.
import { createServer } from 'node:http';
import { readFile, mkdir } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.resolve(process.argv[2] || path.join(here, '../../build-web/dist'));
const outDir = path.join(path.dirname(dist), 'web-test');
const kSeed = 3; // any deal does: the player below follows the solver

function findChromium() {
  if (process.env.PELLAVO_CHROMIUM) return process.env.PELLAVO_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      if (dir && existsSync(p)) return p;
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium, or set PELLAVO_CHROMIUM)');
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png' };

// The page's folder on 127.0.0.1, on a free port; counts the bytes it sends.
async function serve(root) {
  const sent = { bytes: 0, files: {} };
  const server = createServer(async (req, res) => {
    try {
      const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
      const file = path.join(root, name);
      if (!file.startsWith(root + path.sep)) { res.writeHead(403).end(); return; }
      const body = await readFile(file);
      sent.bytes += body.length;
      sent.files[name] = body.length;
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                           'Cache-Control': 'no-store' });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return { server, sent, url: `http://127.0.0.1:${server.address().port}/` };
}

const results = [];
function check(name, ok, detail = '') {
  results.push({ name, ok });
  console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  if (!ok) throw new Error(`${name} failed${detail ? ': ' + detail : ''}`);
}

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
async function until(what, fn, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out after ${ms} ms waiting for ${what}`);
    await sleep(100);
  }
}

const query = (page, request) => page.evaluate((r) => window.pellavo.query(r), request);

// Clicks a point of the 1920x1080 reference screen where the page shows it.
async function clickAt(page, screen) {
  const p = await page.evaluate(([x, y]) => window.pellavo.toPage(x, y), screen);
  await page.mouse.click(p.x, p.y);
}

// The reference-screen point of the first active object whose path ends with `suffix`.
async function pointOf(page, suffix) {
  const list = await query(page, { cmd: 'objects', decoration: true });
  const o = list.objects.find((x) => x.path === suffix || x.path.endsWith('/' + suffix));
  return o ? o.screen : null;
}

// Plays the board in front of it by clicks until it ends: the tutorial's marked card first, then
// the first tap of the solver's winning line, else the first playable card, else the stock; a
// dialog gets its main button clicked.
async function playBoard(page) {
  let clicks = 0;
  for (let turn = 0; turn < 600; ++turn) {
    const st = await query(page, { cmd: 'state' });
    if (!st.ok) throw new Error('state: ' + st.error);
    const b = st.board;
    if (st.dialogs && st.dialogs.length) {
      const d = st.dialogs[st.dialogs.length - 1];
      const at = d.main && (await pointOf(page, `${d.name}/dialog/${d.main}`));
      if (at) await clickAt(page, at); else await page.keyboard.press('Enter');
      await sleep(400);
      continue;
    }
    if (!b) { await sleep(200); continue; }
    if (b.game_end) return { won: b.player_win, clicks };
    if (b.goals_window_is_open) { await page.keyboard.press('Enter'); await sleep(300); continue; }
    if (!b.player_can_move) { await sleep(100); continue; }
    const marked = ((st.tutorial && st.tutorial.marked) || []).filter((i) => b.moves.includes(i));
    const solved = marked.length ? null : await query(page, { cmd: 'solve', budget_ms: 200 });
    const next = solved && solved.ok && solved.verdict === 'won' && solved.line.length ? solved.line[0] : null;
    const pick = marked.length ? marked[0]
      : typeof next === 'number' ? next
      : next === 'stock' ? null
      : b.moves.length ? b.moves[0] : null;
    // A card whose object is gone is on its way to the pile: the state catches up next frame.
    const at = await pointOf(page, pick === null ? 'stock' : `${b.cards[pick].name}`);
    if (!at) { await sleep(100); continue; }
    await clickAt(page, at);
    ++clicks;
    // The game reads the click in its next frame; from then on, wait until it takes taps again.
    await until('the board to take taps', async () => {
      const s = await query(page, { cmd: 'state' });
      if (s.frame < st.frame + 2) return false;
      return !s.board || s.board.game_end || s.board.player_can_move || (s.dialogs && s.dialogs.length);
    }, 20000);
  }
  throw new Error('the board did not end within 600 turns');
}

function quantile(values, q) {
  if (!values.length) return NaN;
  const s = [...values].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
}

async function main() {
  for (const f of ['index.html', 'pellavo.js', 'pellavo.wasm', 'pellavo.data'])
    if (!existsSync(path.join(dist, f))) throw new Error(`${path.join(dist, f)} is missing: run scripts/web`);
  await mkdir(outDir, { recursive: true });
  const { server, sent, url } = await serve(dist);
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
  let page;
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true });
    page = await context.newPage();
    const logs = [];
    page.on('console', (m) => logs.push(m.text()));
    page.on('pageerror', (e) => logs.push('page error: ' + e.message));

    await page.goto(`${url}?seed=${kSeed}${process.env.PELLAVO_WEB_QUERY || ""}`);
    await until('the first frame', () => page.evaluate(() => window.pellavo.ready || window.pellavo.refused), 120000);
    const refused = await page.evaluate(() => window.pellavo.refused);
    const firstFrame = await page.evaluate(() => window.pellavo.firstFrameMs);
    check('the page draws its first frame', !refused, refused || `after ${Math.round(firstFrame)} ms`);
    const transfer = sent.bytes;

    // A new player goes from the launcher into level 1; a click skips the launcher.
    await clickAt(page, [960, 540]);
    const start = await until('level 1', async () => {
      const s = await query(page, { cmd: 'state' });
      return s.board && s.scene === 'area_1' ? s : null;
    }, 30000);
    const coinsBefore = start.profile.Golds;
    const framesBefore = await page.evaluate(() => window.pellavo.framesDrawn);
    const playStart = Date.now();
    const outcome = await playBoard(page);
    const playMs = Date.now() - playStart;
    const frames = await page.evaluate(() => window.pellavo.frames.slice());
    const framesDrawn = (await page.evaluate(() => window.pellavo.framesDrawn)) - framesBefore;
    check('level 1 is won by clicks', outcome.won, `${outcome.clicks} clicks`);
    // The browser holds sound back until a gesture; the clicks above were gestures.
    const audio = await page.evaluate(() => {
      const sdl = window.Module && window.Module.SDL2;
      return sdl && sdl.audioContext ? sdl.audioContext.state : 'no audio context';
    });
    check('the sound runs after the first clicks', audio === 'running', audio);

    // The result screen goes on to the menu; the win's coins land in the profile. The advert
    // between boards is left to its countdown (5 s), which closes it as watched.
    let advertFrom = 0, advertMs = 0;
    const menu = await until('the menu after the win', async () => {
      const s = await query(page, { cmd: 'state' });
      if (!s.ok) throw new Error('state: ' + s.error);
      if (s.scene === 'MainMenu') return s;
      const layers = s.input_layers || [];
      const top = layers.length ? layers[layers.length - 1] : null;
      if (top && top.kind === 'advert') {
        advertFrom = advertFrom || Date.now();
        if (Date.now() - advertFrom > 15000) throw new Error('the advert between boards is still up after 15 s');
      } else {
        if (advertFrom && !advertMs) advertMs = Date.now() - advertFrom;
        if (!s.dialogs || !s.dialogs.length) await page.keyboard.press('Enter');
      }
      await sleep(250);
      return null;
    }, 60000);
    check('the advert between boards closes at the end of its countdown', advertMs > 3000 && advertMs < 9000,
          `up for ${(advertMs / 1000).toFixed(1)} s`);
    const coins = menu.profile.Golds;
    check('the win pays coins', coins > coinsBefore && menu.profile.MaxLevel >= 1,
          `${coinsBefore} -> ${coins} coins, level ${menu.profile.MaxLevel} won`);

    // Everything saved is written to IndexedDB before the reload.
    await until('the saves to reach the browser\'s storage', () => page.evaluate(() => {
      const s = window.pellavo.saves();
      return s.requested > 0 && !s.running && s.written === s.requested;
    }), 20000);
    await page.reload();
    await until('the first frame after the reload', () => page.evaluate(() => window.pellavo.ready), 120000);
    const back = await until('the profile after the reload', async () => {
      const s = await query(page, { cmd: 'state' });
      return s.ok && s.profile ? s : null;
    }, 30000);
    check('a reload keeps the coins and the progress',
          back.profile.Golds === coins && back.profile.MaxLevel === menu.profile.MaxLevel,
          `${back.profile.Golds} coins, level ${back.profile.MaxLevel} won`);

    // Touch: a drag pages the menu, a tap presses a button (the page-left arrow).
    const atRest = await until('the menu at rest', async () => {
      const s = await query(page, { cmd: 'state' });
      return s.scene === 'MainMenu' && !s.transition && s.menu && !(s.dialogs && s.dialogs.length) ? s : null;
    }, 30000);
    const cdp = await context.newCDPSession(page);
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    const from = await page.evaluate(() => window.pellavo.toPage(1500, 800));
    const to = await page.evaluate(() => window.pellavo.toPage(400, 800));
    await touch('touchStart', [{ x: from.x, y: from.y }]);
    for (let i = 1; i <= 10; ++i) {
      await touch('touchMove', [{ x: from.x + ((to.x - from.x) * i) / 10, y: from.y }]);
      await sleep(16);
    }
    await touch('touchEnd', []);
    const paged = await until('the menu to page', async () => {
      const s = await query(page, { cmd: 'state' });
      return s.menu && s.menu.page !== atRest.menu.page ? s : null;
    }, 10000).catch(() => null);
    check('a touch drag pages the menu', paged !== null,
          paged ? `page ${atRest.menu.page} -> ${paged.menu.page}` : `still page ${atRest.menu.page}`);
    await sleep(1000);
    const left = await page.evaluate(([x, y]) => window.pellavo.toPage(x, y), await pointOf(page, 'buttonLeft'));
    await touch('touchStart', [{ x: left.x, y: left.y }]);
    await sleep(50);
    await touch('touchEnd', []);
    const tapped = await until('the tap to page back', async () => {
      const s = await query(page, { cmd: 'state' });
      return s.menu && s.menu.page === atRest.menu.page ? s : null;
    }, 10000).catch(() => null);
    check('a touch tap presses a button', tapped !== null, `page ${atRest.menu.page} again`);

    // The canvas follows the window: a taller, narrower window gets a canvas of its size (the
    // game letterboxes inside it) and the clicks still land.
    await page.setViewportSize({ width: 900, height: 800 });
    const size = await until('the canvas to follow the window', () => page.evaluate(() => {
      const c = document.getElementById('canvas');
      return c.width === 900 && c.height === 800 ? [c.width, c.height] : null;
    }), 10000).catch(() => null);
    check('the canvas follows a resize', size !== null, size ? size.join('x') : 'kept its old size');

    // One copy per browser profile: a second tab says so and does not start.
    const second = await context.newPage();
    await second.goto(url);
    const said = await until('the second tab to answer', () => second.evaluate(() => window.pellavo.refused), 20000);
    check('a second tab is turned away', /already open/.test(said), said);
    await second.close();

    // A screen of two device pixels a point (another browser profile): the canvas has them all.
    const hidpi = await browser.newContext({ viewport: { width: 640, height: 360 }, deviceScaleFactor: 2 });
    const sharp = await hidpi.newPage();
    await sharp.goto(url);
    await until('the first frame at two pixels a point', () => sharp.evaluate(() => window.pellavo.ready), 120000);
    const px = await sharp.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.width, c.height];
    });
    check('the canvas has every device pixel', px[0] === 1280 && px[1] === 720, px.join('x'));
    await hidpi.close();

    // A browser whose storage cannot be opened: the game says it will not save, and the page
    // writes nothing back (it would store an empty folder over the player's).
    const refusing = await browser.newContext({ viewport: { width: 640, height: 360 } });
    await refusing.addInitScript(() => {
      indexedDB.open = () => { throw new Error('storage refused'); };
    });
    const blind = await refusing.newPage();
    await blind.goto(url);
    await until('the first frame without storage', () => blind.evaluate(() => window.pellavo.ready), 120000);
    const notice = await until('the not-saved notice', async () => {
      const list = await blind.evaluate(() => window.pellavo.query({ cmd: 'objects' }));
      return list.objects && list.objects.some((o) => o.path.startsWith('not_saved_notice')) ? list : null;
    }, 20000).catch(() => null);
    const blindSaves = await blind.evaluate(() => window.pellavo.saves());
    check('without storage the game says it does not save', notice !== null && blindSaves.requested === 0,
          `notice ${notice ? 'shown' : 'missing'}, ${blindSaves.requested} write-backs (${blindSaves.lastError})`);
    await refusing.close();

    const cost = frames.slice(-Math.max(1, framesDrawn));
    const sizes = Object.entries(sent.files).filter(([f]) => f !== '').map(([f, n]) => `${f} ${(n / 1e6).toFixed(2)} MB`);
    console.log(`web: transfer ${(transfer / 1e6).toFixed(1)} MB for the first load (${sizes.join(', ')})`);
    console.log(`web: first frame ${Math.round(firstFrame)} ms after navigation; level 1 played in ` +
                `${(playMs / 1000).toFixed(1)} s, ${framesDrawn} frames drawn ` +
                `(${(framesDrawn / (playMs / 1000)).toFixed(0)} frames/s), frame work median ` +
                `${quantile(cost, 0.5).toFixed(1)} ms, 95th percentile ${quantile(cost, 0.95).toFixed(1)} ms`);
    await page.screenshot({ path: path.join(outDir, 'after-reload.png') });
  } catch (e) {
    console.log('FAIL ' + e.message);
    results.push({ name: 'run', ok: false });
    if (page) await page.screenshot({ path: path.join(outDir, 'failure.png') }).catch(() => {});
  } finally {
    await browser.close();
    server.close();
  }
  const passed = results.filter((r) => r.ok).length;
  console.log(`web: ${passed} passed, ${results.length - passed} failed`);
  process.exit(results.every((r) => r.ok) ? 0 : 1);
}

main();
