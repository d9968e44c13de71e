// The browser build on a phone, in Debian's headless chromium emulating one (a touch screen, 851 x 393 CSS
// pixels at 2.75 device pixels each), played with fingers only: a tap on the cover before the code has
// arrived and the load's progress, the pads beside the picture (and below it in portrait), taps held
// back while the title menu waits for its music, "Saltburst!" turned with the pads and played with
// drags, the pause pad, a swipe and a pinch that leave the page alone, a new best kept over a closed page
// and a hidden page thrown away, the installable offline copy and its replacement by a new build. Then a
// browser without WebGL: the picture through the 2D canvas and the sound through the older node, and
// words where nothing can draw. Writes screenshots and phone-figures.json into OUT.
//   node tests/web/phone-test.mjs SITE OUT    (SITE: a copy of build/web this test may change)
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import {pace} from './pace.mjs';

const [site, out] = process.argv.slice(2);
fs.mkdirSync(out, {recursive: true});
let failures = 0, passes = 0;
const began = Date.now();
const check = (ok, what) => {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what} [${((Date.now() - began) / 1000).toFixed(1)} s]`);
  if (ok) ++passes;
  else ++failures;
};
const ms = (n) => new Promise((r) => setTimeout(r, n));
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

// The site's own server, so that the test can deploy a second build into it, and stop it to cut the
// network (DevTools' offline mode does not reach a service worker's own fetches).
let server = null;
const serve = (port) => new Promise((resolve) => {
  server = spawn('python3', [new URL('../../scripts/web-serve.py', import.meta.url).pathname, site, String(port)],
    {stdio: ['ignore', 'pipe', 'inherit']});
  server.stdout.on('data', (d) => {
    const m = /http:\/\/\S+/.exec(String(d));
    if (m) resolve(m[0]);
  });
});
const url = await serve(0);
const port = new URL(url).port;

const screens = {play: 2, pause: 3, title: 4};
const launch = (args) => puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--mute-audio', '--autoplay-policy=user-gesture-required', ...args],
  protocolTimeout: 30000,
});
const phone = {width: 851, height: 393, deviceScaleFactor: 2.75, isMobile: true, hasTouch: true};
const portrait = {...phone, width: 393, height: 851};
const problems = [];
const figures = {};

// A page of the game with the helpers the checks use.
const open = async (browser, name, viewport) => {
  const page = await browser.newPage();
  page.on('pageerror', (e) => problems.push(`${name}: ${e}`));
  page.on('console', (m) => {
    // A plain page the test visits first has no icon: the browser's request for one is no fault of the game's.
    if (m.type() === 'error' && !/favicon\.ico$/.test(m.location().url || '')) problems.push(`${name}: ${m.text()}`);
  });
  await page.setViewport(viewport);
  const cdp = await page.createCDPSession();
  const g = {page: page, cdp: cdp};
  g.frames = () => page.evaluate(() => Module.sbFrameTimes.length);
  g.waitFrames = async (n) => {
    const target = (await g.frames()) + n;
    await page.waitForFunction((t) => Module.sbFrameTimes.length >= t, {timeout: 30000, polling: 50}, target);
  };
  g.game = (what) => page.evaluate((w) => Module._sb_game_probe(w), what);
  g.waitGame = (what, value, timeout = 20000) => page.waitForFunction((w, v) => Module._sb_game_probe(w) === v,
    {timeout: timeout, polling: 50}, what, value).then(() => true, () => false);
  g.shown = (id) => page.$eval(id, (e) => getComputedStyle(e).display !== 'none');
  g.shot = (file) => page.screenshot({path: path.join(out, `${file}.png`)});
  // Fingers on the screen by id, each at a CSS point; every change sends all of them, as a screen does,
  // stamped with the time it happens (a tap's end 40 ms after its start, however busy the machine).
  const down = new Map();
  const send = (type, at = Date.now() / 1000) => cdp.send('Input.dispatchTouchEvent', {type: type,
    timestamp: at, touchPoints: [...down].map(([id, p]) => ({x: p[0], y: p[1], id: id, radiusX: 4,
      radiusY: 4, force: 1}))});
  g.touch = (id, x, y) => {
    const type = down.has(id) ? 'touchMove' : 'touchStart';
    down.set(id, [x, y]);
    return send(type);
  };
  g.lift = (id, at) => {
    down.delete(id);
    return send('touchEnd', at);
  };
  g.tap = async (x, y, id = 9) => {
    const at = Date.now() / 1000;
    down.set(id, [x, y]);
    await send('touchStart', at);
    await ms(40);
    await g.lift(id, at + 0.04);
  };
  // A point of the game's 640 x 480 picture on the page, in CSS pixels.
  g.at = (gx, gy) => page.evaluate((x, y) => {
    const v = Module.sbView, r = Module.canvas.getBoundingClientRect();
    return [r.left + (v.x + (x + 0.5) * v.w / 640) / v.dpr, r.top + (v.y + (y + 0.5) * v.h / 480) / v.dpr];
  }, gx, gy);
  g.tapGame = async (gx, gy) => g.tap(...await g.at(gx, gy));
  g.pad = (id) => page.$eval(id, (e) => {
    const r = e.getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  });
  // The picture and the pads in CSS pixels, to check where the pads are.
  g.layout = () => page.evaluate(() => {
    const v = Module.sbView;
    const box = (r) => ({x: r.left, y: r.top, w: r.width, h: r.height});
    return {picture: {x: v.x / v.dpr, y: v.y / v.dpr, w: v.w / v.dpr, h: v.h / v.dpr},
      pads: ['pad-left', 'pad-right', 'pad-pause'].map((id) => {
        const e = document.getElementById(id);
        return {id: id, shown: getComputedStyle(e).display !== 'none', ...box(e.getBoundingClientRect())};
      }), width: innerWidth, height: innerHeight};
  });
  // Whether each music file the game opened was whole: the play track opened means a game started.
  g.watchMusic = () => page.evaluate(() => {
    window.sbOpened = [];
    const openFile = Module.FS.open;
    Module.FS.open = function(p, flags, ...rest) {
      const file = String(p).split('/').pop();
      const reads = typeof flags === 'number' ? (flags & 0x43) === 0 : flags === 'r';
      if (reads && /^sb_(intro|play)\.ogg$/.test(file)) window.sbOpened.push(file);
      return openFile.call(this, p, flags, ...rest);
    };
  });
  return g;
};

// The pads are shown, at least 48 pixels across, inside the page and clear of the picture.
const padsFit = (l) => {
  const inside = (p) => p.x >= 0 && p.y >= 0 && p.x + p.w <= l.width + 0.5 && p.y + p.h <= l.height + 0.5;
  const clear = (p) => p.x + p.w <= l.picture.x + 0.5 || p.x >= l.picture.x + l.picture.w - 0.5 ||
    p.y + p.h <= l.picture.y + 0.5 || p.y >= l.picture.y + l.picture.h - 0.5;
  return l.pads.every((p) => p.shown && p.w >= 48 && p.h >= 48 && inside(p) && clear(p));
};

// Plays the current game with one finger dragged onto the bubble that carries the cursor's item; in
// "Saltburst!" the pads turn the cursor to the bubble's angle. Until the score rises or time runs out.
const chase = async (g, turn, seconds) => {
  const start = await g.game(2);
  const until = Date.now() + seconds * 1000;
  let held = null;
  const hold = async (pad) => {
    if (held === pad) return;
    if (held) await g.lift(held === '#pad-left' ? 2 : 3);
    held = pad;
    if (pad) await g.touch(pad === '#pad-left' ? 2 : 3, ...await g.pad(pad));
  };
  while (Date.now() < until && (await g.game(2)) <= start) {
    const [x, y, angle, cursor] = await g.page.evaluate(() => [4, 5, 6, 3].map((w) => Module._sb_game_probe(w)));
    if (x < 0 || y < 130) {
      await hold(null);
      await g.waitFrames(2);
      continue;
    }
    await g.touch(1, ...await g.at(Math.min(530, Math.max(110, x)), Math.min(395, y + 2)));
    if (turn) {
      const off = ((angle - cursor) % 360 + 540) % 360 - 180;  // the shorter way round, -180..180
      await hold(Math.abs(off) <= 8 ? null : off < 0 ? '#pad-left' : '#pad-right');
    }
    await g.waitFrames(1);
  }
  await hold(null);
  await g.lift(1);
  return (await g.game(2)) > start;
};

let browser = await launch(['--use-angle=swiftshader', '--enable-unsafe-swiftshader']);
try {
  // --- a first visit on a slow line: the code and the intro held back by the test
  const a = await open(browser, 'phone', phone);
  await a.page.goto(url + 'build.txt');  // a page before the game, for a swipe to go back to
  const held = new Map();
  let holding = /^(index\.js|sb_intro\.ogg|sb_play\.ogg)$/;
  const hold = (r) => {
    const file = path.basename(new URL(r.url()).pathname);
    if (holding.test(file)) held.set(file, r);
    else r.continue();
  };
  const release = async (file) => {
    for (let i = 0; i < 600 && !held.has(file); ++i) await ms(20);
    if (held.has(file)) await held.get(file).continue();
    held.delete(file);
  };
  await a.page.setRequestInterception(true);
  a.page.on('request', hold);
  await a.page.goto(url, {waitUntil: 'domcontentloaded'});
  const where = await a.page.evaluate(() => ({length: history.length, href: location.href}));
  await a.tap(...await a.pad('#play'));
  await ms(300);
  check(await a.page.$eval('#play', (e) => e.textContent.startsWith('Loading')) && problems.length === 0,
    'a tap on the cover before the code has arrived is taken, without an error');
  await release('index.js');
  // (A wait that throws is never retried: nothing is read before the code has arrived.)
  await a.page.waitForFunction(() => Module.sbReady && Module.sbReceived['index.wasm'] === Module.sbSizes['index.wasm'],
    {timeout: 30000, polling: 50});
  const progress = await a.page.evaluate(() => ({words: document.getElementById('received').textContent,
    bar: parseFloat(document.querySelector('#progress div').style.width),
    shown: getComputedStyle(document.getElementById('progress')).visibility}));
  check(/^\d+\.\d of \d+\.\d MB$/.test(progress.words) && progress.bar > 0 && progress.bar < 100 &&
    progress.shown === 'visible', `the cover shows what has arrived of the total (${JSON.stringify(progress)})`);
  await a.shot('phone-cover');
  await release('sb_intro.ogg');
  await a.page.waitForFunction(() => Module.sbFirstFrame > 0, {timeout: 30000, polling: 50});
  check(!(await a.shown('#cover')), 'the game starts once the code and the intro are here');
  await a.watchMusic();
  await a.waitFrames(10);

  // The pads beside the picture in landscape; below it, with the picture at the top, in portrait.
  const wide = await a.layout();
  check(padsFit(wide), `in landscape the pads are shown beside the picture (${JSON.stringify(wide)})`);
  await a.page.setViewport(portrait);
  await a.waitFrames(3);
  const tall = await a.layout();
  const below = tall.pads.every((p) => p.y >= tall.picture.y + tall.picture.h - 0.5);
  check(padsFit(tall) && tall.picture.y === 0 && below,
    `in portrait the picture is at the top and the pads below it (${JSON.stringify(tall)})`);
  await a.shot('phone-portrait');
  await a.page.setViewport(phone);
  await a.waitFrames(3);
  await a.shot('phone-splash');

  // A tap skips the splash; taps while the title menu waits for its track are not kept for it.
  await a.tapGame(320, 240);
  check(await a.page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).display === 'block',
    {timeout: 10000, polling: 50}).then(() => true, () => false), 'the title menu waits for the play track');
  await a.tapGame(320, 262);
  await ms(100);
  await a.tapGame(320, 262);
  await release('sb_play.ogg');
  a.page.off('request', hold);
  await a.page.setRequestInterception(false);
  await a.page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).display === 'none',
    {timeout: 30000, polling: 50});
  await a.waitFrames(30);
  check(await a.game(0) === screens.title && !(await a.page.evaluate(() => window.sbOpened.includes('sb_play.ogg'))),
    'taps made while the title menu waited for its track are dropped when it opens');

  // Touch to pointer: how many frames begin after a finger moves until one has the game's pointer where
  // the finger is (that frame draws the cursor there), and the milliseconds from the move to its start.
  await a.page.evaluate(() => {
    window.sbLag = null;
    window.addEventListener('pointermove', (e) => {
      if (window.sbLag) Object.assign(window.sbLag, {at: Module.sbFrameTimes.length, t: e.timeStamp});
    }, true);
    const done = Module.sbTickDone;
    Module.sbTickDone = function() {
      done();
      const l = window.sbLag, n = Module.sbFrameTimes.length;
      if (l && l.at !== undefined && l.frames === undefined && Module._sb_input_probe(0) === l.x &&
          Module._sb_input_probe(1) === l.y) Object.assign(l, {frames: n - l.at, ms: Module.sbFrameTimes[n - 1] - l.t});
    };
  });
  const lags = [], lagMs = [];
  await a.touch(1, ...await a.at(100, 100));
  for (let i = 0; i < 16; ++i) {
    const [gx, gy] = [60 + (i * 97) % 520, 60 + (i * 61) % 360];
    await a.page.evaluate((x, y) => {
      window.sbLag = {x: x, y: y};
    }, gx, gy);
    await a.touch(1, ...await a.at(gx, gy));
    const lag = await a.page.waitForFunction(() => window.sbLag.frames !== undefined && window.sbLag,
      {timeout: 5000, polling: 50}).then((h) => h.jsonValue(), () => ({frames: 99, ms: NaN}));
    lags.push(lag.frames);
    lagMs.push(lag.ms);
  }
  await a.lift(1);
  await a.page.evaluate(() => {
    window.sbLag = null;
  });
  figures.touch_to_pointer = {frames_median: median(lags), frames_max: Math.max(...lags),
    ms_median: +median(lagMs).toFixed(1), ms_max: +Math.max(...lagMs).toFixed(1), samples: lags.length};
  check(Math.max(...lags) === 1, `the first frame after a finger moves has the pointer where it is (${lags})`);

  // "Saltburst!": a drag never turns the cursor; the pads do; drags and pads pop a bubble.
  await a.tapGame(320, 262);
  check(await a.waitGame(0, screens.play) && await a.game(1) === 0, 'a tap on the first row starts "Saltburst!"');
  const turned0 = await a.game(3);
  for (let i = 0; i <= 15; ++i) {
    await a.touch(1, ...await a.at(150 + i * 20, 380 - i * 16));
    await a.waitFrames(1);
  }
  await a.lift(1);
  await a.waitFrames(3);
  check(await a.game(3) === turned0, 'dragging the cursor with a finger does not turn it');
  // How far a pad turns the cursor against the frames the game saw it held (each frame's start takes the
  // page's events in): 4 degrees a frame, as a held button turns it, give or take a wrap past 0.
  await a.page.evaluate(() => {
    window.sbHeld = {};
    for (const id of ['pad-left', 'pad-right']) {
      const e = document.getElementById(id);
      e.addEventListener('pointerdown', () => {
        window.sbHeld = {from: Module.sbFrameTimes.length};
      }, true);
      e.addEventListener('pointerup', () => {
        window.sbHeld.frames = Module.sbFrameTimes.length - window.sbHeld.from;
      }, true);
    }
  });
  const turn = async (pad) => {
    const before = await a.game(3);
    await a.touch(2, ...await a.pad(pad));
    await a.waitFrames(10);
    await a.lift(2);
    await a.waitFrames(2);
    const turned = ((await a.game(3)) - before + 540) % 360 - 180;
    return {turned: turned, frames: await a.page.evaluate(() => window.sbHeld.frames)};
  };
  const left = await turn('#pad-left'), right = await turn('#pad-right');
  check(left.frames >= 10 && Math.abs(left.turned + 4 * left.frames) <= 4 &&
    right.frames >= 10 && Math.abs(right.turned - 4 * right.frames) <= 4,
  `a held pad turns the cursor as a held button does, 4 degrees a frame (${JSON.stringify([left, right])})`);
  check(await chase(a, true, 40), `"Saltburst!" played with drags and the turn pads pops a bubble (score ${
    await a.game(2)})`);
  await a.shot('phone-saltburst');

  // A swipe across the picture and a pinch over it leave the page where it was.
  await a.touch(4, 3, 200);
  for (let x = 3; x <= 840; x += 60) {
    await a.touch(4, x, 200);
    await ms(8);
  }
  await a.lift(4);
  await a.touch(5, 400, 190);
  await a.touch(6, 450, 200);
  for (let i = 1; i <= 12; ++i) {
    await a.touch(5, 400 - i * 25, 190 - i * 8);
    await a.touch(6, 450 + i * 25, 200 + i * 8);
    await ms(16);
  }
  await a.lift(5);
  await a.lift(6);
  await ms(300);
  const after = await a.page.evaluate(() => ({length: history.length, href: location.href,
    scale: visualViewport.scale}));
  check(after.length === where.length && after.href === where.href && after.scale === 1,
    `a swipe and a pinch leave the page where it was (${JSON.stringify(where)} to ${JSON.stringify(after)})`);

  // The pause pad pauses; the menu's first row resumes.
  await a.tap(...await a.pad('#pad-pause'));
  check(await a.waitGame(0, screens.pause, 5000), 'the pause pad pauses the game');
  await a.shot('phone-pause');
  await a.tapGame(320, 262);
  check(await a.waitGame(0, screens.play, 5000), 'the pause menu\'s first row resumes it');

  // Closing the page mid-game keeps the new best.
  const best = await a.game(7);
  await a.page.close();
  const b = await open(browser, 'reopened', phone);
  await b.page.goto(url);
  await b.tap(...await b.pad('#play'));
  await b.page.waitForFunction(() => Module.sbFirstFrame > 0, {timeout: 30000, polling: 50});
  check(best > 0 && await b.game(7) === best, `a new best survives closing the page mid-game (${best}, found ${
    await b.game(7)})`);

  // "Dizzyburst!" with finger drags only; then the page hidden, and thrown away while hidden.
  await b.tapGame(320, 240);
  await b.waitGame(0, screens.title);
  await b.page.waitForFunction(() => Module.sbMusic.play.ready, {timeout: 30000, polling: 50});
  await b.waitFrames(5);
  await b.tapGame(320, 312);
  check(await b.waitGame(1, 1, 5000), 'a tap on the mini game row chooses "Dizzyburst!"');
  await b.tapGame(320, 262);
  await b.waitGame(0, screens.play);
  check(await chase(b, false, 30), `"Dizzyburst!" played with finger drags only pops bubbles (score ${
    await b.game(2)})`);
  // The frame pace at the phone's size, three seconds of play without the test's traffic, and again at
  // one device pixel per CSS pixel (the difference is the browser's compositing, here in software).
  for (const [name, viewport] of [['phone_play_pace', phone], ['phone_play_pace_1x', {...phone, deviceScaleFactor: 1}]]) {
    await b.page.setViewport(viewport);
    await b.waitFrames(10);
    const from = await b.frames();
    await ms(3000);
    figures[name] = pace(await b.page.evaluate((s) => Module.sbFrameTimes.slice(s), from));
  }
  await b.page.setViewport(phone);
  const dizzy = await b.game(8);
  const other = await browser.newPage();
  await other.bringToFront();
  await b.page.waitForFunction(() => document.hidden, {timeout: 10000, polling: 50});
  await ms(500);
  b.cdp.send('Page.crash').catch(() => {});
  await ms(500);
  b.page.close().catch(() => {});
  await other.close();
  const c = await open(browser, 'after-discard', phone);
  await c.page.goto(url);
  await c.tap(...await c.pad('#play'));
  await c.page.waitForFunction(() => Module.sbFirstFrame > 0, {timeout: 30000, polling: 50});
  check(dizzy > 0 && await c.game(8) === dizzy && await c.game(7) === best,
    `a new best survives a hidden page thrown away (${dizzy}, found ${await c.game(8)})`);

  // The sound: an AudioWorklet here; stopped by the phone (a call), it plays again when the page is
  // shown again, and at the next touch.
  check(await c.page.evaluate(() => Module.sbAudio.kind) === 'worklet', 'the sound goes through an AudioWorklet');
  const resumes = [];
  for (const how of ['shown again', 'touched']) {
    await c.page.evaluate(() => Module.sbAudio.ctx.suspend());
    if (how === 'shown again') {
      const away = await browser.newPage();
      await away.bringToFront();
      await c.page.waitForFunction(() => document.hidden, {timeout: 10000, polling: 50});
      await c.page.bringToFront();
      await away.close();
    } else {
      await c.tapGame(600, 20);
    }
    resumes.push(await c.page.waitForFunction(() => Module.sbAudio.ctx.state === 'running', {timeout: 5000, polling: 50})
      .then(() => how, () => `not ${how}`));
  }
  check(resumes.every((r) => !r.startsWith('not')), `the sound resumes after an interruption (${resumes})`);

  // --- installable, and offline from its copy
  await c.page.waitForFunction(async () => {
    const names = await caches.keys();
    return !!navigator.serviceWorker.controller || names.includes('saltburst-' + Module.sbBuild);
  }, {timeout: 30000, polling: 50});
  await c.page.evaluate(() => navigator.serviceWorker.ready);
  const install = await c.cdp.send('Page.getInstallabilityErrors');
  check(install.installabilityErrors.length === 0,
    `chromium finds the page installable (${JSON.stringify(install.installabilityErrors)})`);
  // The network cut: the page offline in DevTools, the server gone; and back.
  const offline = async (on) => {
    await c.page.setOfflineMode(on);
    if (on) {
      const gone = new Promise((resolve) => server.once('exit', resolve));
      server.kill();
      await gone;
    } else {
      await serve(port);
    }
  };
  const firstBuild = await c.page.evaluate(() => Module.sbBuild);
  await offline(true);
  await c.page.reload({waitUntil: 'domcontentloaded'});
  await c.tap(...await c.pad('#play'));
  await c.page.waitForFunction(() => Module.sbFirstFrame > 0, {timeout: 30000, polling: 50});
  figures.offline = await c.page.evaluate(() => {
    const paint = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
    return {to_cover_ms: Math.round(paint ? paint.startTime : NaN), click_to_first_splash_frame_ms:
      Math.round(Module.sbFirstFrame - Module.sbClickTime)};
  });
  await c.tapGame(320, 240);
  await c.waitGame(0, screens.title);
  await c.page.waitForFunction(() => Module.sbMusic.play.ready && Module.sbAudio.pushed > 0, {timeout: 10000, polling: 50});
  await c.page.evaluate(() => {
    Module.sbAudio.peak = 0;
  });
  await c.waitFrames(30);
  const offlineMenu = await c.page.evaluate(() => ({controlled: !!navigator.serviceWorker.controller,
    music: Module.sbMusic.play.ready, peak: Module.sbAudio.peak, screen: Module._sb_game_probe(0)}));
  check(offlineMenu.controlled && offlineMenu.music && offlineMenu.peak > 0.01 && offlineMenu.screen === screens.title,
    `offline, a reload reaches the splash and the title menu with its music (${JSON.stringify(offlineMenu)})`);
  await c.shot('phone-offline-menu');

  // A new build deployed: the next load is it, its copy replaces the first, and a page already open
  // keeps its own.
  const kept = await open(browser, 'kept-open', phone);
  await offline(false);
  await kept.page.goto(url);
  await kept.tap(...await kept.pad('#play'));
  await kept.page.waitForFunction(() => Module.sbFirstFrame > 0, {timeout: 30000, polling: 50});
  await c.page.bringToFront();
  const secondBuild = firstBuild.split('').reverse().join('');
  for (const file of ['index.html', 'service-worker.js']) {
    const p = path.join(site, file);
    fs.writeFileSync(p, fs.readFileSync(p, 'utf8').replaceAll(firstBuild, secondBuild));
    fs.rmSync(p + '.gz', {force: true});
  }
  await c.page.reload({waitUntil: 'domcontentloaded'});
  await c.page.waitForFunction((b) => caches.keys().then((n) => n.length === 1 && n[0] === 'saltburst-' + b),
    {timeout: 30000, polling: 50}, secondBuild).catch(() => {});
  const swapped = await c.page.evaluate(async () => ({build: Module.sbBuild, caches: await caches.keys()}));
  check(swapped.build === secondBuild && swapped.caches.length === 1 && swapped.caches[0] === 'saltburst-' + secondBuild,
    `a new build is loaded at once and its copy replaces the first (${JSON.stringify(swapped)})`);
  await kept.page.bringToFront();
  const keptFrames = await kept.frames();
  await kept.waitFrames(10);
  check(await kept.page.evaluate(() => Module.sbBuild) === firstBuild && (await kept.frames()) > keptFrames,
    'a page already open goes on with its own build');
  await c.page.bringToFront();
  await offline(true);
  await c.page.reload({waitUntil: 'domcontentloaded'});
  await c.tap(...await c.pad('#play'));
  const second = await c.page.waitForFunction(() => Module.sbFirstFrame > 0, {timeout: 30000, polling: 50})
    .then(() => c.page.evaluate(() => Module.sbBuild), () => null);
  check(second === secondBuild, `offline, the new build starts from its copy (${second})`);
  await offline(false);
  await browser.close();

  // --- a phone held upright, 390 x 844 CSS pixels at 3 device pixels each: the picture drawn for the
  // canvas's own pixels (1170 across; by the software rasterizer at fewer where it cannot keep up with
  // them), the pictures' copies at twice their size fetched after the first frame, and a finger on each
  // row of the title menu putting the game's pointer exactly on that row
  browser = await launch(['--use-angle=swiftshader', '--enable-unsafe-swiftshader']);
  const f = await open(browser, 'upright', {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true,
    hasTouch: true});
  await f.page.goto(url);
  await f.tap(...await f.pad('#play'));
  await f.page.waitForFunction(() => Module.sbFirstFrame > 0, {timeout: 30000, polling: 50});
  const upright = await f.page.evaluate(() => ({drawing: Module.sbDrawing, view: Module.sbView,
    canvas: [Module.canvas.width, Module.canvas.height]}));
  const drew = upright.drawing;
  check(upright.view.w === 1170 && upright.view.h === 878 && upright.canvas[0] === 1170 &&
    Math.abs(drew.full - 1170 / 640) < 1e-9 && /^(software|webgl2)$/.test(drew.way) &&
    (drew.scale === drew.full || (drew.way === 'software' && drew.scale >= 1 && drew.scale < drew.full &&
      drew.software > 14)),
  `upright at 3 device pixels the picture is drawn for the canvas's own 1170 x 878 pixels (${
    JSON.stringify(upright)})`);
  figures.upright_drawing = upright.drawing;
  // Drawn at more than 1, the copies for that scale come after the first frame; at 1 (a busy machine's
  // software rasterizer) none are fetched.
  if (drew.scale > 1) {
    const copies = await f.page.waitForFunction(() => Module.sbCopiesAt > 0 && {first: Module.sbFirstFrame,
      asked: Module.sbCopiesRequestedAt, made: Module.sbCopiesAt}, {timeout: 30000, polling: 50})
      .then((h) => h.jsonValue(), () => null);
    check(copies && copies.asked >= copies.first, `the pictures' copies are fetched after the first frame (${
      JSON.stringify(copies)})`);
  } else {
    await f.waitFrames(30);
    check(await f.page.evaluate(() => !Module.sbCopiesRequestedAt),
      'drawn at 1, no copies of the pictures are fetched');
  }
  // The splash skipped (or, where it has ended meanwhile, a click on no row of the title menu).
  await f.tapGame(320, 100);
  await f.waitGame(0, screens.title, 30000);
  await f.waitFrames(5);
  const rows = [262, 287, 312, 337, 362, 387];
  const landed = [];
  for (const y of rows) {
    // A finger held down longer than a tap: it moves the pointer and clicks nothing.
    await f.touch(1, ...await f.at(320, y));
    await f.waitFrames(2);
    landed.push(await f.page.evaluate(() => [Module._sb_input_probe(0), Module._sb_input_probe(1)]));
    await ms(await f.page.evaluate(() => Module.sbTapMs) + 100);
    await f.lift(1);
  }
  check(landed.every(([x, y], i) => x === 320 && y === rows[i]),
    `a finger on each row of the title menu puts the game's pointer on that row exactly (${JSON.stringify(landed)})`);
  await f.tapGame(320, 312);
  check(await f.waitGame(1, 1, 5000), 'a tap on the mini game row changes the mini game');
  await f.shot('phone-upright');
  await browser.close();

  // --- a browser without WebGL: the 2D canvas and the older sound node; words where nothing draws
  browser = await launch(['--use-gl=swiftshader']);
  const d = await open(browser, 'no-webgl', {width: 640, height: 480, deviceScaleFactor: 1});
  await d.page.evaluateOnNewDocument(() => {
    delete window.AudioWorkletNode;
  });
  // A best of 4321 in "Saltburst!" as an earlier version of the page kept it, in IndexedDB.
  await d.page.goto(url + 'build.txt');
  await d.page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/save', 21);
    open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
    open.onsuccess = () => {
      const bytes = new Uint8Array(12);
      new DataView(bytes.buffer).setInt32(0, 4321, true);
      const t = open.result.transaction('FILE_DATA', 'readwrite');
      t.objectStore('FILE_DATA').put({timestamp: new Date(), mode: 33206, contents: bytes}, '/save/hiscore.dat');
      t.oncomplete = () => {
        open.result.close();
        resolve();
      };
      t.onerror = reject;
    };
    open.onerror = reject;
  }));
  await d.page.goto(url);
  await d.page.click('#play');
  await d.page.waitForFunction(() => Module.sbFirstFrame > 0 && Module.sbMusic.play.ready, {timeout: 30000, polling: 50});
  check(await d.game(7) === 4321 && await d.page.evaluate(() => localStorage.getItem('saltburst/hiscore.dat')) ===
    '225,16,0,0,0,0,0,0,0,0,0,0', 'best scores an earlier page kept in IndexedDB are taken up and kept on');
  check(await d.page.evaluate(() => Module.sbPresenter.kind) === '2d', 'without WebGL the picture goes through a 2D canvas');
  await d.page.mouse.click(320, 240);
  await d.waitGame(0, screens.title);
  await d.page.evaluate(() => {
    Module.sbAudio.peak = 0;
  });
  await d.waitFrames(20);
  await d.page.mouse.move(320, 265);
  await d.waitFrames(5);
  await d.shot('title-menu-2d');
  const sound = await d.page.evaluate(() => ({kind: Module.sbAudio.kind, peak: Module.sbAudio.peak}));
  check(sound.kind === 'script-processor' && sound.peak > 0.01,
    `without an AudioWorklet the sound goes through a ScriptProcessorNode (${JSON.stringify(sound)})`);
  await d.page.mouse.click(320, 262);
  check(await d.waitGame(0, screens.play, 5000), 'without WebGL a game starts');

  const e = await open(browser, 'no-canvas', {width: 640, height: 480, deviceScaleFactor: 1});
  await e.page.evaluateOnNewDocument(() => {
    HTMLCanvasElement.prototype.getContext = () => null;
  });
  await e.page.goto(url);
  await e.page.click('#play');
  await e.page.waitForFunction(() => getComputedStyle(document.getElementById('stop')).display !== 'none',
    {timeout: 30000, polling: 50}).catch(() => {});
  const words = await e.page.$eval('#stop', (s) => getComputedStyle(s).display !== 'none' ? s.textContent : '');
  const still = await e.frames();
  await ms(300);
  check(/no way to draw/.test(words) && (await e.frames()) === still,
    `where nothing can draw, the page says why and runs no frame ("${words.trim()}")`);
  await e.shot('no-canvas');

  check(problems.length === 0, `no error on the pages${problems.length ? ': ' + problems.join(' | ') : ''}`);
  fs.writeFileSync(path.join(out, 'phone-figures.json'), JSON.stringify(figures, null, 1) + '\n');
  console.log('figures:', JSON.stringify(figures));
} finally {
  await browser.close();
  if (server) server.kill();
}
console.log(`phone: ${passes} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
