// temporary screenshot helper (not committed)
import { chromium } from 'playwright-core';
import { readFileSync } from 'node:fs';
const { token, user } = JSON.parse(readFileSync('/tmp/planner/token.json', 'utf8'));
const [,, name, locale = 'en-US', script = ''] = process.argv;
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--headless', '--no-sandbox', '--disable-gpu'] });
const context = await browser.newContext({ baseURL: 'http://127.0.0.1:47311', locale, viewport: { width: 1280, height: 900 } });
await context.addInitScript(({ token, user }) => {
  localStorage.setItem('authToken', token);
  localStorage.setItem('authUser', JSON.stringify({ ...user, accepted_responsibility: true }));
  localStorage.setItem('authTokenExpiry', new Date(Date.now() + 86400000).toISOString());
  localStorage.setItem('disclaimer_accepted', 'true');
}, { token, user });
const page = await context.newPage();
page.on('pageerror', (e) => console.log('pageerror', e.message));
page.on('console', (m) => m.type() === 'error' && console.log('console', m.text()));
await page.goto('/dive-planner');
await page.waitForTimeout(2500);
if (script) await (new Function('page', `return (async () => { ${script} })()`))(page);
await page.waitForTimeout(800);
await page.screenshot({ path: `/tmp/planner/${name}.png`, fullPage: true });
await browser.close();
