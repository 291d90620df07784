// End-to-end harness: a virtual display with a window manager, the stand-in service and the real
// program, with helpers to wait for the program's "[desktop] " lines and the stand-in's events,
// to send bridge requests from the stand-in's pages, and to act with real pointer input.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

const ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
export const BUILD = process.env.ZINDLE_BUILD_DIR || path.join(ROOT, 'build');
export const PORT = Number(process.env.ZINDLE_STANDIN_PORT || 18480);
export const SERVICE = `http://127.0.0.1:${PORT}`;
export const EMPLOYER = `http://127.0.0.2:${PORT}`;
export const CAREERS = `http://127.0.0.3:${PORT}`;

// Polls fn until it returns a truthy value; throws with `what` after timeoutMs.
/** A pattern that matches exactly this whole line. */
export function exactLine(text) {
  return new RegExp('^' + text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + '$');
}

export async function waitFor(what, fn, timeoutMs = 15000, everyMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await fn();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(everyMs);
  }
}

function started(child, name) {
  child.on('error', (e) => { throw new Error(`${name}: ${e.message}`); });
  return child;
}

export async function startDisplay({ windowManager = true } = {}) {
  const xvfb = started(spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1400x900x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'pipe', 'ignore'] }), 'Xvfb');
  let out = '';
  xvfb.stdout.on('data', (d) => { out += d; });
  await waitFor('the X display', () => out.includes('\n'));
  const display = `:${out.trim()}`;
  let wm = null;
  if (windowManager) {
    wm = started(spawn('openbox', [], { stdio: 'ignore', env: { ...process.env, DISPLAY: display } }), 'openbox');
    await sleep(300);
  }
  return {
    display,
    stop() { for (const p of [wm, xvfb]) if (p && p.exitCode === null) p.kill(); },
  };
}

export async function startStandin() {
  const child = started(spawn(path.join(BUILD, 'standin', 'zindle_standin'), ['--port', String(PORT)],
    { stdio: ['ignore', 'pipe', 'inherit'] }), 'stand-in');
  let out = '';
  child.stdout.on('data', (d) => { out += d; });
  await waitFor('the stand-in service', () => out.includes('standin ready') || child.exitCode !== null);
  if (child.exitCode !== null) throw new Error('the stand-in service exited; is the port in use?');
  return { stop() { if (child.exitCode === null) child.kill(); } };
}

// Starts the program (by default the build's) on the display. Its standard error is collected
// line by line.
export async function startApp(display, { env = {}, dataDir, program = path.join(BUILD, 'src', 'zindle_desktop') } = {}) {
  const home = dataDir || mkdtempSync(path.join(tmpdir(), 'zindle-e2e-'));
  // Its own process group, so that stop() ends the web engine's helper processes with it.
  const child = started(spawn(program, [], {
    detached: true,
    stdio: ['ignore', 'ignore', 'pipe'],
    env: {
      ...process.env,
      DISPLAY: display,
      XDG_DATA_HOME: home,
      XDG_CACHE_HOME: path.join(home, 'cache'),
      ASAN_OPTIONS: 'detect_leaks=0',
      ...env,
    },
  }), 'zindle_desktop');
  const lines = [];
  let partial = '';
  child.stderr.on('data', (d) => {
    const parts = (partial + d).split('\n');
    partial = parts.pop();
    for (const line of parts) {
      lines.push(line);
      if (process.env.ZINDLE_E2E_VERBOSE) console.error(line);
    }
  });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return {
    child,
    dataDir: home,
    lines,
    exited,
    desktopLines: () => lines.filter((l) => l.startsWith('[desktop] ')),
    waitForLine: (pattern, timeoutMs) => waitFor(`a line matching ${pattern}`,
      () => lines.find((l) => pattern.test(l)), timeoutMs),
    async stop() {
      // A program that ended on its own before the test was done: show why.
      if (child.exitCode !== null || child.signalCode !== null) {
        const { code, signal } = await exited;
        if (code !== 0 || signal) {
          console.error(`zindle_desktop ended early (code ${code}, signal ${signal}); its last lines:`);
          console.error(lines.slice(-40).join('\n'));
        }
      }
      const groupAlive = () => {
        try { process.kill(-child.pid, 0); return true; } catch { return false; }
      };
      if (groupAlive()) process.kill(-child.pid, 'SIGTERM');
      await waitFor('the program and its helpers to end', () => !groupAlive(), 10000, 50)
        .catch(() => { if (groupAlive()) process.kill(-child.pid, 'SIGKILL'); });
      if (!dataDir) rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    },
  };
}

// A display with a window manager, the stand-in with a clean log, and the program on them.
export async function startSession() {
  const session = { display: null, standin: null, app: null };
  session.stop = async () => {
    await session.app?.stop();
    session.standin?.stop();
    session.display?.stop();
  };
  session.display = await startDisplay();
  session.standin = await startStandin();
  await resetStandin();
  session.app = await startApp(session.display.display);
  return session;
}

// The latest data of the stand-in's events of one kind.
export async function lastOf(kind) {
  return (await events()).filter((e) => e.kind === kind).at(-1)?.data;
}

// The stand-in's event log.
export async function events(host = SERVICE) {
  const res = await fetch(`${host}/__standin/events`);
  return res.json();
}

export async function resetStandin() {
  await fetch(`${SERVICE}/__standin/reset`, { method: 'POST' });
}

export function waitForEvent(what, predicate, timeoutMs) {
  return waitFor(what, async () => (await events()).find(predicate), timeoutMs);
}

async function command(host, body) {
  const res = await fetch(`${host}/__standin/command`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`command refused: ${res.status}`);
}

// Makes a stand-in page send a bridge request: the page with the given path on that host picks
// the command up and sends it through its hidden frame, as the site's own scripts do.
export const sendHook = (host, pagePath, fields) => command(host, { page: pagePath, fields });

// Makes a stand-in page point a hidden frame at any address (another site's hook address, a
// redirect), as a hostile page or a third party's frame could.
export const sendFrame = (host, pagePath, src) => command(host, { page: pagePath, src });

export function xdotool(display, ...args) {
  return execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display } }).toString().trim();
}

// Geometry of the program's window on the root window: {x, y, width, height}.
export async function windowGeometry(display) {
  const id = await waitFor('the program window', () => {
    try {
      return xdotool(display, 'search', '--onlyvisible', '--classname', 'com.zindle.desktop').split('\n')[0];
    } catch { return null; }
  });
  const info = execFileSync('xwininfo', ['-id', id], { env: { ...process.env, DISPLAY: display } }).toString();
  const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
  return { id, x: num('Absolute upper-left X'), y: num('Absolute upper-left Y'), width: num('Width'), height: num('Height') };
}

export function screenshot(display, file) {
  execFileSync('import', ['-window', 'root', file], { env: { ...process.env, DISPLAY: display } });
  return file;
}

// The colour of one pixel of a screenshot as [r, g, b].
export function pixel(file, x, y) {
  const out = execFileSync('convert', [file, '-crop', `1x1+${x}+${y}`, '-depth', '8', 'txt:-']).toString();
  const m = /\((\d+),(\d+),(\d+)/.exec(out.split('\n')[1]);
  return [Number(m[1]), Number(m[2]), Number(m[3])];
}

export function readJson(file) {
  return JSON.parse(readFileSync(file, 'utf8'));
}
