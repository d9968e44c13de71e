// The browser build in Debian's headless chromium: the cover, the splash, the title menu, a few seconds
// of play, the pause menu, quitting to the closing page, and the best scores found again after a reload.
// Writes screenshots and a frame-time summary into OUT.
//   node tests/web/browser-test.mjs URL OUT
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [url, out] = process.argv.slice(2);
fs.mkdirSync(out, {recursive: true});
let failures = 0, passes = 0;
const check = (ok, what) => {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (ok) ++passes;
  else ++failures;
};

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
    '--autoplay-policy=user-gesture-required'],
});
const problems = [];
try {
  const page = await browser.newPage();
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(m.text());
  });
  await page.setViewport({width: 640, height: 480, deviceScaleFactor: 1});
  const shot = (name) => page.screenshot({path: path.join(out, `${name}.png`)});
  // Frames the game has presented so far.
  const frames = () => page.evaluate(() => Module.sbFrameTimes.length);
  const waitFrames = async (n) => {
    const target = (await frames()) + n;
    await page.waitForFunction((t) => Module.sbFrameTimes.length >= t, {timeout: 60000}, target);
  };

  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => Module.sbReady === true, {timeout: 60000});
  // A best score of 4321 in "Saltburst!" as a previous visit would have left it.
  await page.evaluate(() => {
    const bytes = new Uint8Array(12);
    new DataView(bytes.buffer).setInt32(0, 4321, true);
    Module.FS.writeFile('/game/data/hiscore.dat', bytes);
  });
  await shot('cover');
  check(await page.$eval('#cover', (e) => getComputedStyle(e).display !== 'none'), 'the cover shows before the game');

  await page.click('#play');
  await page.waitForFunction(() => Module.sbFirstFrame > 0, {timeout: 30000});
  const firstFrameMs = await page.evaluate(() => Module.sbFirstFrame - Module.sbClickTime);
  await waitFrames(30);
  await shot('splash');
  check(await page.evaluate(() => Module.sbAudio && Module.sbAudio.ctx.state !== 'closed'), 'audio started with the click');

  // Skip the splash with the left button; the menu comes half a second later.
  await page.mouse.click(320, 240);
  await page.evaluate(() => new Promise((r) => setTimeout(r, 800)));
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
  check((await frames()) - start > 60, 'play ran frame after frame');

  await page.keyboard.press('Space');
  await waitFrames(10);
  await shot('pause');

  // The frame pace over the run so far: 60 a second.
  const times = await page.evaluate(() => Module.sbFrameTimes.slice(20));
  const gaps = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
  const pct = (p) => gaps[Math.min(gaps.length - 1, Math.floor(p * gaps.length))];
  const dropped = gaps.filter((g) => g > 1.5 * 1000 / 60).length;
  const work = await page.evaluate(() => Module.sbWork.slice(20).sort((a, b) => a - b));
  const workAt = (p) => work[Math.min(work.length - 1, Math.floor(p * work.length))];

  // Escape ends the game; shutdown writes the best scores, and the closing page offers another go.
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => getComputedStyle(document.getElementById('end')).display !== 'none',
    {timeout: 30000});
  await page.waitForFunction(() => !Module.sbSyncing, {timeout: 10000});
  await shot('end');
  check(await page.$eval('#again', (e) => e.textContent === 'Play again'), 'quitting ends on the Play again page');

  await page.click('#again');
  await page.waitForFunction(() => window.Module && Module.sbReady === true, {timeout: 60000});
  const best = await page.evaluate(() => {
    try {
      const b = Module.FS.readFile('/game/data/hiscore.dat');
      return new DataView(b.buffer, b.byteOffset, b.byteLength).getInt32(0, true);
    } catch (e) {
      return null;
    }
  });
  check(best === 4321, `the best score is kept over a reload (found ${best})`);
  check(problems.length === 0, `no error on the page${problems.length ? ': ' + problems.join(' | ') : ''}`);

  const figures = {
    first_frame_after_click_ms: Math.round(firstFrameMs),
    frame_gap_p50_ms: +pct(0.5).toFixed(2),
    frame_gap_p99_ms: +pct(0.99).toFixed(2),
    dropped_frames: dropped,
    frame_work_p50_ms: +workAt(0.5).toFixed(2),
    frame_work_p99_ms: +workAt(0.99).toFixed(2),
    frames_measured: gaps.length,
  };
  fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 1) + '\n');
  console.log('figures:', JSON.stringify(figures));
} finally {
  await browser.close();
}
console.log(`browser: ${passes} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
