// Reports the production bundle sizes (gzip) and the time from navigation to
// the welcome screen in headless Chromium. Run after `npm run build`:
//   node scripts/measure.mjs [runs]
import { readFileSync, readdirSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { preview } from 'vite';
import { chromium } from 'playwright-core';

const root = fileURLToPath(new URL('..', import.meta.url));
const dist = `${root}dist`;
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const gz = (file) => gzipSync(readFileSync(`${dist}/${file}`), { level: 9 }).length;

const html = readFileSync(`${dist}/index.html`, 'utf8');
const entry = html.match(/<script type="module"[^>]*src="\.\/([^"]+)"/)[1];
const preloads = [...html.matchAll(/<link rel="modulepreload"[^>]*href="\.\/([^"]+)"/g)].map((m) => m[1]);
const css = [...html.matchAll(/<link rel="stylesheet"[^>]*href="\.\/([^"]+)"/g)].map((m) => m[1]);
const assets = readdirSync(`${dist}/assets`);
const engine = assets.filter((f) => /^engine-.*\.(js|wasm)$/.test(f)).map((f) => `assets/${f}`);

console.log(`entry chunk ${entry}: ${kb(gz(entry))} gzip`);
console.log(`entry with its preloaded chunks (${preloads.length}): ${kb([entry, ...preloads].reduce((s, f) => s + gz(f), 0))} gzip`);
console.log(`style sheet: ${kb(css.reduce((s, f) => s + gz(f), 0))} gzip`);
for (const f of engine) console.log(`engine ${f}: ${kb(gz(f))} gzip`);

const runs = Number(process.argv[2] ?? 15);
const server = await preview({
  root,
  configFile: false,
  base: './',
  logLevel: 'warn',
  preview: { host: '127.0.0.1', port: 0 },
});
const url = `http://127.0.0.1:${server.httpServer.address().port}/`;
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run'],
});
const times = [];
const fcp = [];
try {
  for (let i = 0; i < runs; i++) {
    // A fresh profile each time: nothing cached, first start.
    const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
    const page = await context.newPage();
    await page.goto(url, { waitUntil: 'commit' });
    await page.getByRole('heading', { name: 'Important Safety Notice' }).waitFor();
    times.push(await page.evaluate(() => performance.now()));
    fcp.push(await page.evaluate(() => performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN));
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
console.log(`first contentful paint (the welcome screen): median ${median(fcp).toFixed(0)} ms`);
times.sort((a, b) => a - b);
console.log(`navigation to welcome screen, ${runs} cold starts: median ${median(times).toFixed(0)} ms (min ${times[0].toFixed(0)}, max ${times.at(-1).toFixed(0)})`);
