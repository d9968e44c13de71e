// The browser build in Debian's headless chromium. A first visit on a slow line (the music held back by
// the test, the play track's first request failing): the cover at once, a click before the game has
// arrived, the splash with its intro, the title menu held until the play track is here, a few seconds of
// play (no pads without a touch screen), a hidden tab, the browser's own keys left to it, the pause menu,
// quitting to the closing page. There the game just played is listed: downloaded, and watched to its end
// as recorded; a desktop's recording opened through the file picker plays as it played there. Then "Play
// again" as a player who clicks at once: the best score and the recording found again, the load figures,
// and a gamepad as joystick port 0. Writes screenshots, figures.json, the downloaded recording
// (downloads/) and how the page played it (watched.txt) into OUT.
//   node tests/web/browser-test.mjs URL OUT DESKTOP_REPLAY DESKTOP_VERDICT
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import {pace} from './pace.mjs';

const [url, out, desktopReplay, desktopVerdict] = process.argv.slice(2);
fs.mkdirSync(out, {recursive: true});
let failures = 0, passes = 0;
const check = (ok, what) => {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (ok) ++passes;
  else ++failures;
};
const ms = (n) => new Promise((r) => setTimeout(r, n));

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
    '--autoplay-policy=user-gesture-required'],
});
const problems = [];
const figures = {};
try {
  const page = await browser.newPage();
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('console', (m) => {
    // The test's own failed answer to the play track's first request is no fault of the page.
    if (m.type() === 'error' && !/status of 503/.test(m.text())) problems.push(m.text());
  });
  await page.setViewport({width: 640, height: 480, deviceScaleFactor: 1});
  await page.setCacheEnabled(false);
  // Every load from the network, for its figures: the offline copy's are the phone test's.
  await page.setBypassServiceWorker(true);
  // A gamepad the test plugs in and works: window.sbTestPad, in the browser's standard mapping.
  await page.evaluateOnNewDocument(() => {
    window.sbTestPad = null;
    Object.defineProperty(navigator, 'getGamepads', {
      configurable: true,
      value: () => (window.sbTestPad && window.sbTestPad.connected ? [window.sbTestPad] : []),
    });
  });
  const shot = (name) => page.screenshot({path: path.join(out, `${name}.png`)});
  // Frames the game has presented so far.
  const frames = () => page.evaluate(() => Module.sbFrameTimes.length);
  const waitFrames = async (n) => {
    const target = (await frames()) + n;
    await page.waitForFunction((t) => Module.sbFrameTimes.length >= t, {timeout: 60000}, target);
  };
  const shown = (id) => page.$eval(id, (e) => getComputedStyle(e).display !== 'none');

  // --- a first visit, the music held back until the test lets it through
  const held = new Map();
  await page.setRequestInterception(true);
  const asked = {};
  const holdMusic = (r) => {
    const name = path.basename(new URL(r.url()).pathname);
    asked[name] = (asked[name] || 0) + 1;
    // The play track's first request fails, as on a flaky line: the page must ask again.
    if (name === 'sb_play.ogg' && asked[name] === 1) r.respond({status: 503, body: ''});
    else if (/^sb_(intro|play)\.ogg$/.test(name)) held.set(name, r);
    else r.continue();
  };
  page.on('request', holdMusic);
  const release = async (name) => {
    for (let i = 0; i < 600 && !held.has(name); ++i) await ms(50);
    check(held.has(name), `the page asked for ${name}`);
    if (held.has(name)) await held.get(name).continue();
  };
  await page.goto(url, {waitUntil: 'domcontentloaded'});
  check(await shown('#cover'), 'the cover shows before the game');
  await shot('cover');
  await page.click('#play');
  check(await page.$eval('#play', (e) => e.textContent.startsWith('Loading')),
    'a click before the game has arrived says "Loading"');
  await page.waitForFunction(() => Module.sbReady === true, {timeout: 60000});
  // A best score of 4321 in "Saltburst!" as a previous visit would have left it; and each time the game
  // opens a music file to read it, whether the file was whole then.
  await page.evaluate(() => {
    const bytes = new Uint8Array(12);
    new DataView(bytes.buffer).setInt32(0, 4321, true);
    Module.FS.writeFile('/game/data/hiscore.dat', bytes);
    window.sbOpened = [];
    const open = Module.FS.open;
    Module.FS.open = function(p, flags, ...rest) {
      const name = String(p).split('/').pop();
      const reads = typeof flags === 'number' ? (flags & 0x43) === 0 : flags === 'r';
      if (reads && /^sb_(intro|play)\.ogg$/.test(name)) {
        let size = -1;
        try {
          size = Module.FS.stat('/game/data/' + name).size;
        } catch (e) {
          // not there
        }
        window.sbOpened.push({name: name, size: size});
      }
      return open.call(this, p, flags, ...rest);
    };
  });
  await page.evaluate(() => new Promise((r) => setTimeout(r, 300)));
  check(await page.evaluate(() => !Module.sbFirstFrame) && await shown('#cover'),
    'the game waits behind the cover for the intro');
  await release('sb_intro.ogg');
  await page.waitForFunction(() => Module.sbFirstFrame > 0, {timeout: 30000});
  check(!(await shown('#cover')), 'the cover goes once the intro is here');
  check(await page.evaluate(() => Module.sbMusic.play.requestedAt >= Module.sbFirstFrame),
    'the play track is asked for after the game\'s first frame');
  await waitFrames(30);
  await shot('splash');
  check(await page.evaluate(() => Module.sbAudio && Module.sbAudio.ctx.state !== 'closed'),
    'audio started with the click');

  // Skip the splash with the left button: the title menu waits for the play track, the intro sounding on.
  await page.mouse.click(320, 240);
  check(await page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).display === 'block',
    {timeout: 10000}).then(() => true, () => false), 'the title menu waits for the play track, saying so');
  await shot('loading');
  const heldAt = await frames();
  await page.evaluate(() => {
    Module.sbAudio.peak = 0;
    window.sbPushedAt = Module.sbAudio.pushed;
  });
  await page.evaluate(() => new Promise((r) => setTimeout(r, 500)));
  check((await frames()) === heldAt, 'no frame of the title menu runs before the play track is here');
  // Without the mixer fed meanwhile, nothing at all would be pushed: the queue holds one target's worth.
  const sounding = await page.evaluate(() => ({
    frames: Module.sbAudio.pushed - window.sbPushedAt, peak: Module.sbAudio.peak, queue: Module.sbAudio.target}));
  check(sounding.frames > 2 * sounding.queue && sounding.peak > 0.01,
    `the intro sounds on while the menu waits (${sounding.frames} frames, peak ${sounding.peak.toFixed(3)})`);
  await release('sb_play.ogg');
  check(asked['sb_play.ogg'] === 2, `a failed fetch of the play track is tried again (${asked['sb_play.ogg']} requests)`);
  await page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).display === 'none',
    {timeout: 30000});
  await waitFrames(10);
  await page.mouse.move(320, 265);
  await waitFrames(5);
  await shot('title-menu');

  // "Start New Game", the first row, then play a few seconds with the pointer circling.
  await page.mouse.click(320, 250);
  const start = await frames();
  for (let i = 0; i < 180; ++i) {
    const a = i / 20;
    await page.mouse.move(320 + 200 * Math.cos(a), 260 + 150 * Math.sin(a));
    if (i % 3 === 0) await waitFrames(1);
  }
  await shot('play');
  check(!(await shown('#pad-left')) && !(await shown('#pad-pause')), 'without a touch screen the page shows no pads');
  const playTimes = await page.evaluate((s) => Module.sbFrameTimes.slice(s), start);
  check(playTimes.length > 60, 'play ran frame after frame');
  figures.play_pace = pace(playTimes);
  const opened = await page.evaluate(() => window.sbOpened);
  const data = new URL('../../data/', import.meta.url);
  const whole = {'sb_intro.ogg': fs.statSync(new URL('sb_intro.ogg', data)).size,
    'sb_play.ogg': fs.statSync(new URL('sb_play.ogg', data)).size};
  for (const name of Object.keys(whole)) {
    const seen = opened.filter((o) => o.name === name);
    check(seen.length > 0 && seen.every((o) => o.size === whole[name]),
      `the game opened ${name} only whole (${JSON.stringify(seen)})`);
  }

  // A hidden tab: no frames while hidden, the sound held; on its return the game goes on from where it
  // was, one frame per animation frame, without the frames it missed.
  const other = await browser.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.hidden, {timeout: 10000});
  const hiddenAt = await frames();
  const hiddenAudio = await page.evaluate(() => new Promise((r) => setTimeout(() => r(Module.sbAudio.ctx.state),
    1000)));
  check((await frames()) === hiddenAt, 'a hidden tab runs no frame');
  check(hiddenAudio === 'suspended', `a hidden tab holds the sound (${hiddenAudio})`);
  await page.bringToFront();
  await other.close();
  await waitFrames(12);
  const back = await page.evaluate((n) => ({
    times: Module.sbFrameTimes.slice(n - 1, n + 12), state: Module.sbAudio.ctx.state}), hiddenAt);
  const gaps = back.times.slice(1).map((t, i) => t - back.times[i]);
  check(gaps[0] > 900 && gaps.slice(1).every((g) => g > 10),
    `back from hiding, the game goes on without the missed frames (gaps ${gaps.map((g) => g.toFixed(0))})`);
  check(back.state === 'running', 'back from hiding, the sound plays again');

  // The browser keeps its own keys (Tab, and shortcuts held with Ctrl or Meta); the game keeps the rest,
  // Ctrl and Alt on their own among them, and Space and Escape even with Ctrl held (here
  // Ctrl+Space opens the pause menu).
  const keys = await page.evaluate(() => [
    ['Tab', {}, false], ['KeyR', {ctrlKey: true}, false], ['Equal', {ctrlKey: true}, false],
    ['Minus', {ctrlKey: true}, false], ['KeyF', {metaKey: true}, false], ['KeyL', {ctrlKey: true}, false],
    ['ControlLeft', {ctrlKey: true}, true], ['AltLeft', {altKey: true}, true], ['Space', {ctrlKey: true}, true],
    ['KeyR', {}, true], ['ArrowLeft', {altKey: true}, true], ['Backspace', {}, true],
  ].map(([code, mods, game]) => {
    const e = new KeyboardEvent('keydown', {code: code, cancelable: true, ...mods});
    window.dispatchEvent(e);
    window.dispatchEvent(new KeyboardEvent('keyup', {code: code, cancelable: true, ...mods}));
    return e.defaultPrevented === game ? '' : `${JSON.stringify(mods)} ${code}`;
  }).filter((k) => k));
  check(keys.length === 0, `the browser's own shortcuts and Tab pass, every other key is the game's (${keys})`);
  await page.keyboard.press('Space');
  await waitFrames(10);
  await shot('pause');

  // Escape ends the game; shutdown writes the best scores, and the closing page offers another go.
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => getComputedStyle(document.getElementById('end')).display !== 'none',
    {timeout: 30000});
  await page.waitForFunction(() => !Module.sbSyncing, {timeout: 10000});
  await shot('end');
  check(await page.$eval('#again', (e) => e.textContent === 'Play again'), 'quitting ends on the Play again page');

  // --- the game just played, recorded: listed on the closing page, downloaded and watched
  const listed = await page.$$eval('#replays .replay span', (rows) => rows.map((r) => r.textContent));
  check(listed.length === 1 && /^Saltburst! \d+ /.test(listed[0]), `the closing page lists the game played (${listed})`);
  const downloads = path.resolve(out, 'downloads');
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  await page.click('#replays .replay button:nth-of-type(2)');
  const downloaded = async () => (fs.existsSync(downloads) ? fs.readdirSync(downloads) : [])
    .filter((f) => f.endsWith('.sbr'));
  for (let i = 0; i < 100 && (await downloaded()).length === 0; ++i) await ms(100);
  const files = await downloaded();
  check(files.length === 1 && /-saltburst-\d+\.sbr$/.test(files[0]), `Download gives the recording's file (${files})`);
  // Watched on the canvas, the right arrow held (eight frames a frame), back to the closing page at its end.
  const watch = async (start, what) => {
    await start();
    await page.waitForFunction(() => getComputedStyle(document.getElementById('end')).display === 'none',
      {timeout: 30000});
    await waitFrames(20);
    await shot(what);
    await page.keyboard.down('ArrowRight');
    await page.waitForFunction(() => getComputedStyle(document.getElementById('end')).display !== 'none',
      {timeout: 120000});
    await page.keyboard.up('ArrowRight');
    return page.evaluate(() => Module.sbWatched);
  };
  const watched = await watch(() => page.click('#replays .replay button:nth-of-type(1)'), 'watch');
  check(/^ok \d+ \d+$/.test(watched), `the game watched in the page played to its end as recorded (${watched})`);
  fs.writeFileSync(path.join(out, 'watched.txt'), watched + '\n');
  const note = await page.$eval('#replay-note', (e) => e.textContent);
  check(/as recorded/.test(note), `the closing page says so (${note})`);
  if (desktopReplay) {
    const picker = await page.$('#replay-file');
    const fromDesktop = await watch(() => picker.uploadFile(desktopReplay), 'watch-desktop');
    check(fromDesktop === desktopVerdict,
      `a desktop's recording, opened here, plays as the desktop verified it (${fromDesktop}; ${desktopVerdict})`);
    fs.writeFileSync(path.join(out, 'damaged.sbr'), Buffer.from('not a replay'));
    await picker.uploadFile(path.join(out, 'damaged.sbr'));
    await page.waitForFunction(() => document.getElementById('replay-note').textContent.includes('cannot be played'),
      {timeout: 10000}).catch(() => {});
    const refused = await page.$eval('#replay-note', (e) => e.textContent);
    check(/cannot be played: not a Saltburst replay/.test(refused) && await shown('#end'),
      `a file that is no replay is refused on the closing page (${refused})`);
    const huge = await page.evaluate(() => {
      Module.sbWatchFile(new File(Array(97).fill(new Uint8Array(1 << 20)), 'huge.sbr'));
      return document.getElementById('replay-note').textContent;
    });
    check(/cannot be played: too large to be a replay \(101711872 bytes\)/.test(huge) && await shown('#end'),
      `a file larger than any replay is refused before it is read (${huge})`);
  }

  // --- "Play again", clicked at once on the cover: the load figures, and the best score found again
  page.off('request', holdMusic);
  await page.setRequestInterception(false);
  await page.click('#again');
  await page.waitForSelector('#play', {visible: true});
  await page.click('#play');
  await page.waitForFunction(() => Module.sbFirstFrame > 0 && Module.sbMusic.play.ready, {timeout: 60000});
  figures.load = await page.evaluate(() => {
    const first = Module.sbFirstFrame;
    const paint = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
    const cover = paint ? paint.startTime : NaN;
    const all = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    const sum = (list) => list.reduce((n, e) => n + e.encodedBodySize, 0);
    const bytes = (t) => sum(all.filter((e) => e.responseEnd <= t));
    // The cover waits only for the page and what blocks its painting (the game's script is async).
    const blocking = all.filter((e) => e.entryType === 'navigation' || e.renderBlockingStatus === 'blocking');
    return {to_cover_ms: Math.round(cover), to_first_splash_frame_ms: Math.round(first),
      click_to_first_frame_ms: Math.round(first - Module.sbClickTime), bytes_the_cover_waits_for: sum(blocking),
      bytes_before_first_frame: bytes(first), bytes_in_all: bytes(Infinity),
      play_track_here_after_first_frame_ms: Math.round(Module.sbMusic.play.readyAt - first)};
  });
  const best = await page.evaluate(() => {
    try {
      const b = Module.FS.readFile('/game/data/hiscore.dat');
      return new DataView(b.buffer, b.byteOffset, b.byteLength).getInt32(0, true);
    } catch (e) {
      return null;
    }
  });
  check(best === 4321, `the best score is kept over a reload (found ${best})`);
  const keptNames = await page.evaluate(() => Module.sbReplayNames());
  check(keptNames.length === 1 && keptNames[0] === files[0], `the recording is kept over a reload (${keptNames})`);

  // A gamepad plugged in on the splash: its A (game button 0) skips it, the stick moves the pointer in the
  // title menu, the d-pad wins over the stick, the shoulder and Start buttons come as the desktop's codes,
  // and pulling it out mid-press leaves nothing held.
  const probe = (what) => page.evaluate((w) => Module._sb_input_probe(w), what);
  const padSet = (change) => page.evaluate(change);
  await padSet(() => {
    window.sbTestPad = {id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
      timestamp: 0, axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
  });
  await waitFrames(2);
  await padSet(() => {
    window.sbTestPad.buttons[0] = {pressed: true, value: 1};
  });
  await waitFrames(2);
  check(await probe(4 + 0) === 1, 'the pad\'s A reaches the game as joystick button 0');
  await padSet(() => {
    window.sbTestPad.buttons[0] = {pressed: false, value: 0};
    window.sbTestPad.axes[0] = 1;
  });
  const x0 = await probe(0);
  await page.waitForFunction((x) => Module._sb_input_probe(0) >= x + 30, {timeout: 10000}, x0)
    .catch(() => {});
  const x1 = await probe(0);
  check(x1 >= x0 + 30 && await probe(2) === 1000,
    `A skipped the splash and the stick moves the pointer in the menu (x ${x0} to ${x1})`);
  await padSet(() => {
    window.sbTestPad.buttons[14] = {pressed: true, value: 1};
    window.sbTestPad.buttons[4] = {pressed: true, value: 1};
    window.sbTestPad.buttons[9] = {pressed: true, value: 1};
  });
  await waitFrames(2);
  const codes = {x: await probe(2), b6: await probe(4 + 6), b2: await probe(4 + 2), b4: await probe(4 + 4)};
  check(codes.x === -1000 && codes.b6 === 1 && codes.b2 === 1 && codes.b4 === 0,
    `d-pad over stick, left shoulder as button 6, Start as button 2 (${JSON.stringify(codes)})`);
  await padSet(() => {
    window.sbTestPad.connected = false;
  });
  await waitFrames(2);
  const gone = {x: await probe(2), y: await probe(3), b6: await probe(4 + 6), b2: await probe(4 + 2)};
  check(gone.x === 0 && gone.y === 0 && gone.b6 === 0 && gone.b2 === 0,
    `a pad pulled out mid-press leaves nothing held (${JSON.stringify(gone)})`);
  check(problems.length === 0, `no error on the page${problems.length ? ': ' + problems.join(' | ') : ''}`);

  fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 1) + '\n');
  console.log('figures:', JSON.stringify(figures));
} finally {
  await browser.close();
}
console.log(`browser: ${passes} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
