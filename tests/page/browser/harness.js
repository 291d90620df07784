// Shared launcher and helpers for the browser tests of the page scripts: Debian's chromium,
// a loopback HTTP server for the test pages, built scripts injected at document start, and a
// log of the bridge requests that the native side would receive (and cancel).
import { chromium } from 'playwright-core';
import { createServer } from 'node:http';
import { readFileSync, readdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

export const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const PAGE_DIR = process.env.ZINDLE_PAGE_DIR || path.join(REPO_ROOT, 'build/page');
export const HOOK_PATHS = ['/__desktop_hook__', '/__profile_hook__'];

const CHROMIUM_ARGS = [
  '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run',
];

// A missing build output must fail the test, never skip it.
export function readPageScript(name) {
  const file = path.join(PAGE_DIR, `${name}.js`);
  try {
    return readFileSync(file, 'utf8');
  } catch (err) {
    throw new Error(`built page script ${file} is missing (build it first, or set ZINDLE_PAGE_DIR): ${err.message}`);
  }
}

// Playwright creates and removes a fresh temporary profile for every launch.
export function launchBrowser() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
}

/**
 * Starts a loopback HTTP server. `routes` maps a path to an HTML string or to a handler
 * `(req, res, body)`; routes can be replaced later with `server.route(path, value)`.
 * Every request is recorded in `server.requests` as { method, path, headers, body }.
 */
export async function startServer(routes = {}, host = '127.0.0.1') {
  const table = new Map(Object.entries(routes));
  const requests = [];
  const server = createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const body = Buffer.concat(chunks).toString('utf8');
      const { pathname } = new URL(req.url, 'http://x');
      requests.push({ method: req.method, path: pathname, url: req.url, headers: req.headers, body });
      const route = table.get(pathname);
      if (typeof route === 'function') return route(req, res, body);
      if (typeof route === 'string') {
        res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
        return res.end(route);
      }
      res.writeHead(404, { 'content-type': 'text/plain' });
      res.end('not found');
    });
  });
  await new Promise((resolve) => server.listen(0, host, resolve));
  const origin = `http://${host}:${server.address().port}`;
  return {
    origin,
    requests,
    url: (p) => origin + p,
    route: (p, value) => table.set(p, value),
    close: () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); }),
  };
}

function parseHook(url) {
  const u = new URL(url);
  const query = [...u.searchParams.entries()];
  return {
    url,
    path: u.pathname,
    host: u.host,
    query,
    params: Object.fromEntries(query), // a repeated field: the last value wins
    fragment: u.hash ? u.hash.slice(1) : '',
    at: Date.now(),
  };
}

/**
 * Records every bridge request of a page and aborts it, as the native side cancels them.
 * The fragment is read from the DevTools protocol: request URLs seen by routes lack it.
 */
export async function captureBridge(page) {
  const entries = [];
  const waiters = [];
  const isHook = (url) => HOOK_PATHS.includes(url.pathname);
  await page.route(isHook, (route) => route.abort());
  const cdp = await page.context().newCDPSession(page);
  cdp.on('Network.requestWillBeSent', ({ request }) => {
    if (!URL.canParse(request.url) || !isHook(new URL(request.url))) return;
    entries.push(parseHook(request.url + (request.urlFragment || '')));
    for (const w of [...waiters]) if (w.check()) waiters.splice(waiters.indexOf(w), 1);
  });
  await cdp.send('Network.enable');
  const log = {
    entries,
    actions: (from = 0) => entries.slice(from).map((e) => e.params.action),
    mark: () => entries.length,
    /** Resolves with the first entry at or after `from` that satisfies `pred`. */
    waitFor(pred, { from = 0, timeout = 5000 } = {}) {
      return new Promise((resolve, reject) => {
        const w = {};
        w.check = () => {
          const hit = entries.slice(from).find(pred);
          if (hit) { clearTimeout(w.timer); resolve(hit); }
          return Boolean(hit);
        };
        if (w.check()) return;
        w.timer = setTimeout(() => {
          waiters.splice(waiters.indexOf(w), 1);
          reject(new Error(`no bridge request matched within ${timeout} ms; seen: ${JSON.stringify(log.actions())}`));
        }, timeout);
        waiters.push(w);
      });
    },
    waitForAction(action, opts) {
      return log.waitFor((e) => e.params.action === action, opts);
    },
  };
  return log;
}

/**
 * A fresh context and page with the named built scripts as document-start init scripts and
 * the bridge captured. Returns { context, page, hooks }.
 */
export async function openPage(browser, { scripts = [], url, contextOptions = {} } = {}) {
  const context = await browser.newContext(contextOptions);
  for (const name of scripts) await context.addInitScript({ content: readPageScript(name) });
  const page = await context.newPage();
  const hooks = await captureBridge(page);
  if (url) await page.goto(url);
  return { context, page, hooks };
}

/** The element's centre in page coordinates, for real pointer events. */
export async function centreOf(page, selector) {
  const box = await page.locator(selector).boundingBox();
  if (!box) throw new Error(`${selector} has no box`);
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// --- the fill engine in its own script world -------------------------------------------------

/** The name of the isolated world the fill scripts run in, as the desktop host names its own. */
export const FILL_WORLD = 'zindle-engine';

/**
 * A fresh context and page whose named built scripts run at document start in an isolated
 * script world: the page's DOM is shared, its JavaScript objects are not. `world.evaluate`
 * runs an expression (or a function with one JSON argument) in that world of the current
 * top document, awaiting promises and returning the value as JSON.
 * Returns { context, page, hooks, world }.
 */
export async function openIsolatedPage(browser, { scripts = ['fill-bundle'], url, contextOptions = {} } = {}) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  const hooks = await captureBridge(page);
  const cdp = await context.newCDPSession(page);
  const worlds = new Map();
  cdp.on('Runtime.executionContextCreated', ({ context: c }) => {
    if (c.name === FILL_WORLD && c.auxData?.frameId) worlds.set(c.auxData.frameId, c.id);
  });
  cdp.on('Runtime.executionContextDestroyed', ({ executionContextId }) => {
    for (const [frame, id] of worlds) if (id === executionContextId) worlds.delete(frame);
  });
  cdp.on('Runtime.executionContextsCleared', () => worlds.clear());
  await cdp.send('Page.enable');
  await cdp.send('Runtime.enable');
  const source = scripts.map(readPageScript).join('\n;\n');
  await cdp.send('Page.addScriptToEvaluateOnNewDocument', { source, worldName: FILL_WORLD });
  const world = {
    async evaluate(fnOrExpr, arg) {
      const expression = typeof fnOrExpr === 'function' ? `(${fnOrExpr})(${JSON.stringify(arg ?? null)})` : fnOrExpr;
      const { frameTree } = await cdp.send('Page.getFrameTree');
      const contextId = worlds.get(frameTree.frame.id);
      if (!contextId) throw new Error(`no ${FILL_WORLD} world in the top document`);
      const { result, exceptionDetails } = await cdp.send('Runtime.evaluate', {
        expression, contextId, awaitPromise: true, returnByValue: true,
      });
      if (exceptionDetails) {
        throw new Error(`in ${FILL_WORLD}: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
      }
      return result.value;
    },
  };
  if (url) await page.goto(url);
  return { context, page, hooks, world };
}

/**
 * Stands in for the desktop side of one bridge action: every request for `action` the page
 * sends from now on is handed in turn to `handle(entry)`. Returns { requests, stop }.
 */
export function answerRequests(hooks, action, handle) {
  const requests = [];
  let from = hooks.mark();
  let stopped = false;
  (async () => {
    while (!stopped) {
      let entry;
      try {
        entry = await hooks.waitFor((e) => e.params.action === action, { from, timeout: 500 });
      } catch {
        continue;
      }
      from = hooks.entries.indexOf(entry) + 1;
      requests.push(entry);
      await handle(entry);
    }
  })();
  return { requests, stop: () => { stopped = true; } };
}

/**
 * The check the program makes right before it presses or types for a `native` request: the
 * engine's __zindleNativeCheck in the fill world: for a click or typing, what lies under the
 * request's point ("press"); for a key, where the focus is ("key"). Resolves to { ok, msg }.
 */
export async function nativeCheck(world, entry) {
  const { id, x, y, op } = entry.params;
  const phase = op === 'key' ? 'key' : 'press';
  const text = await world.evaluate(`window.__zindleNativeCheck?window.__zindleNativeCheck(${Number(id)},${Number(x ?? 0)},${Number(y ?? 0)},${JSON.stringify(phase)}):null`);
  if (typeof text !== 'string') return { ok: false, msg: 'target-check-failed' };
  const answer = JSON.parse(text);
  return { ok: answer.ok === true, msg: answer.msg || '' };
}

/**
 * The `native` action: as the program does, the engine's check runs first and a failed one is
 * the answer; otherwise `respond(entry)` acts (with real, trusted Playwright input) and returns
 * [ok, msg]. The answer goes back through `__zindleNativeDone` in the fill world.
 */
export function answerNative(hooks, world, respond) {
  return answerRequests(hooks, 'native', async (entry) => {
    const check = await nativeCheck(world, entry);
    const [ok, msg] = check.ok ? await respond(entry) : [false, check.msg];
    await world.evaluate(`window.__zindleNativeDone&&window.__zindleNativeDone(${Number(entry.params.id)},${ok},${JSON.stringify(msg)})`);
  });
}

const CONTENT_TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8' };

/**
 * Serves the built fixture forms (tests/page/fixtures, built into PAGE_DIR/fixtures) on
 * loopback: "/<name>/" is the form of folder <name>.
 */
export async function startFixtureServer() {
  const root = path.join(PAGE_DIR, 'fixtures');
  const routes = {};
  let names;
  try {
    names = readdirSync(root, { withFileTypes: true }).filter((d) => d.isDirectory()).map((d) => d.name);
  } catch (err) {
    throw new Error(`built fixtures ${root} are missing (build the page_fixtures target): ${err.message}`);
  }
  for (const name of names) {
    for (const file of readdirSync(path.join(root, name))) {
      const body = readFileSync(path.join(root, name, file));
      const type = CONTENT_TYPES[path.extname(file)] || 'application/octet-stream';
      const handler = (req, res) => { res.writeHead(200, { 'content-type': type }); res.end(body); };
      routes[`/${name}/${file}`] = handler;
      if (file === 'index.html') routes[`/${name}/`] = handler;
    }
  }
  return startServer(routes);
}

/**
 * The fill engine's isolated script world in `page`, as the program's host gives it: scripts
 * added with `addInitScript` run at document start in every new document in that world, apart
 * from the page's own scripts; `evaluate` runs an expression in the world of the top document.
 */
export async function isolatedWorld(page, worldName = FILL_WORLD) {
  const cdp = await page.context().newCDPSession(page);
  const contexts = new Map();  // frame id -> execution context id of the world
  cdp.on('Runtime.executionContextCreated', ({ context }) => {
    if (context.name === worldName && context.auxData?.frameId) contexts.set(context.auxData.frameId, context.id);
  });
  await cdp.send('Page.enable');
  await cdp.send('Runtime.enable');
  const topFrame = async () => (await cdp.send('Page.getFrameTree')).frameTree.frame.id;
  return {
    addInitScript: (source) => cdp.send('Page.addScriptToEvaluateOnNewDocument', { source, worldName }),
    async evaluate(expression) {
      const frameId = await topFrame();
      let contextId = contexts.get(frameId);
      if (!contextId) ({ executionContextId: contextId } = await cdp.send('Page.createIsolatedWorld', { frameId, worldName }));
      const { result, exceptionDetails } = await cdp.send('Runtime.evaluate', {
        expression, contextId, awaitPromise: true, returnByValue: true,
      });
      if (exceptionDetails) throw new Error(`in the isolated world: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
      return result.value;
    },
  };
}

/** What the program asks a tab first after a navigation: whether the fill scripts are there. */
export const FILL_GUARD_PROBE = 'window.__ZINDLE_FILL__===true';

/** The delivery to a tab that has the fill scripts already: AI flag and profile. */
export function fillProfileScript(aiOn, profile) {
  return `window.__zindleAiOn=${aiOn};window.__zindleSetProfile&&window.__zindleSetProfile(${JSON.stringify(profile)});`;
}

/** The guarded delivery the program evaluates in a tab after a navigation: bundle, AI flag, profile. */
export function fillPushScript(bundle, aiOn, profile) {
  return `if(!window.__ZINDLE_FILL__){${bundle}}${fillProfileScript(aiOn, profile)}`;
}
