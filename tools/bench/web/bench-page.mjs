// Opens the bench page in Debian's headless chromium and prints what it reports, up to its "done".
//   node tools/bench/web/bench-page.mjs URL      (URL: bench.html?repeats=N&frames=M on a local server)
import puppeteer from 'puppeteer-core';

const [url] = process.argv.slice(2);
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
let status = 1;
try {
  const page = await browser.newPage();
  await page.setViewport({width: 640, height: 480, deviceScaleFactor: 1});
  const done = new Promise((resolve, reject) => {
    page.on('pageerror', (e) => reject(e));
    page.on('console', (m) => {
      const text = m.text();
      if (text === 'done') resolve();
      else console.log(text);
    });
  });
  await page.goto(url, {waitUntil: 'load'});
  await Promise.race([done, new Promise((_, reject) => setTimeout(() => reject(new Error('no "done" in 5 minutes')),
    300000))]);
  status = 0;
} catch (e) {
  console.error(`bench page: ${e}`);
} finally {
  await browser.close();
}
process.exit(status);
