// The Debian package as a user gets it: unpacked into a scratch root, its desktop entry checked,
// the installed program asked for its version and run on the stand-in, and lintian's verdict.
// The package comes from the release tree that the package_build test makes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  startDisplay, startStandin, resetStandin, startApp, waitForEvent, events, waitFor,
  windowGeometry, screenshot, pixel, SERVICE,
} from '../e2e/harness.js';

const PACKAGE_BUILD = process.env.ZINDLE_PACKAGE_BUILD;
const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256, 512];

let deb, root, entry;
const running = [];

// The [Desktop Entry] group of a desktop file as key → value (localised keys keep their [..]).
function desktopEntry(file) {
  const out = {};
  let inGroup = false;
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    if (line.startsWith('[')) inGroup = line === '[Desktop Entry]';
    const m = inGroup && /^([^=#]+?)\s*=\s*(.*)$/.exec(line);
    if (m) out[m[1]] = m[2];
  }
  return out;
}

const field = (name) => execFileSync('dpkg-deb', ['-f', deb, name]).toString().trim();
const installed = (program) => path.join(root, 'usr/bin', program);

before(() => {
  assert.ok(PACKAGE_BUILD, 'ZINDLE_PACKAGE_BUILD names the release tree');
  const debs = readdirSync(PACKAGE_BUILD).filter((f) => /^zindle-desktop_.*\.deb$/.test(f));
  assert.equal(debs.length, 1, `one package in ${PACKAGE_BUILD}: ${debs}`);
  deb = path.join(PACKAGE_BUILD, debs[0]);
  root = mkdtempSync(path.join(tmpdir(), 'zindle-package-'));
  execFileSync('dpkg', ['-x', deb, root]);
  entry = desktopEntry(path.join(root, 'usr/share/applications/com.zindle.desktop.desktop'));
});

after(async () => {
  for (const stop of running.reverse()) await stop();
  if (root) rmSync(root, { recursive: true, force: true });
});

test('the package holds the program, its entry, icons, manual and documents, nothing else', () => {
  const files = execFileSync('dpkg-deb', ['-c', deb]).toString().split('\n')
    .filter((l) => l.startsWith('-')).map((l) => l.split(/\s+/).at(-1)).sort();
  const expected = [
    './usr/bin/zindle_desktop',
    './usr/share/applications/com.zindle.desktop.desktop',
    './usr/share/doc/zindle-desktop/changelog.gz',
    './usr/share/doc/zindle-desktop/copyright',
    ...ICON_SIZES.map((s) => `./usr/share/icons/hicolor/${s}x${s}/apps/com.zindle.desktop.png`),
    './usr/share/icons/hicolor/scalable/apps/com.zindle.desktop.svg',
    './usr/share/man/man1/zindle_desktop.1.gz',
  ].sort();
  assert.deepEqual(files, expected);
  const size = Math.round(readFileSync(deb).length / 1024);
  console.log(`package ${path.basename(deb)}: ${size} KiB, installed ${field('Installed-Size')} KiB`);
});

test('the package depends on the runtime libraries and on no development package', () => {
  const depends = field('Depends').split(/,\s*/).map((d) => d.split(' ')[0]);
  for (const lib of [/^libwebkit2gtk-4\.1-0/, /^libgtk-3-0/, /^libcurl4/, /^libssl3/]) {
    assert.ok(depends.some((d) => lib.test(d)), `${lib} in ${depends}`);
  }
  assert.deepEqual(depends.filter((d) => d.endsWith('-dev')), []);
});

test('the desktop entry is valid and names the installed program and the icon in every size', () => {
  const validate = spawnSync('desktop-file-validate',
    [path.join(root, 'usr/share/applications/com.zindle.desktop.desktop')], { encoding: 'utf8' });
  assert.equal(validate.status, 0, validate.stdout + validate.stderr);
  assert.equal(validate.stdout + validate.stderr, '');
  assert.equal(entry.Name, 'Zindle');
  assert.equal(entry['Name[zh_CN]'], 'Zindle 求职助手');
  assert.equal(entry.Exec, 'zindle_desktop');
  assert.equal(spawnSync(installed(entry.Exec), ['--version']).status, 0);
  for (const s of ICON_SIZES) {
    const png = readFileSync(path.join(root, `usr/share/icons/hicolor/${s}x${s}/apps/${entry.Icon}.png`));
    // The PNG header's width and height, which the theme trusts the directory name for.
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [s, s], `${s}-pixel icon`);
  }
});

test('without a display the program tells its version and use, and refuses other arguments', () => {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const run = (...args) => spawnSync(installed('zindle_desktop'), args, { env, encoding: 'utf8' });

  const versionText = `Zindle ${field('Version')}\nservice: ${SERVICE}\n`;
  for (const args of [['--version'], ['--display=:99', '--version']]) {
    const r = run(...args);
    assert.deepEqual([r.status, r.stdout, r.stderr], [0, versionText, ''], args.join(' '));
  }
  const help = run('--help');
  assert.equal(help.status, 0);
  assert.match(help.stdout, /^Usage: zindle_desktop \[--version\] \[--help\]\n/);
  assert.ok(help.stdout.includes(SERVICE));

  for (const args of [['--bogus'], ['https://example.com/'], ['--version', '--verbose'], ['-']]) {
    const r = run(...args);
    const wrong = args.at(-1);
    assert.deepEqual([r.status, r.stdout], [2, ''], args.join(' '));
    assert.equal(r.stderr, `zindle_desktop: unknown argument '${wrong}'\n`
      + "Try 'zindle_desktop --help'.\n");
  }
});

test('installed, the program shows the main page in a window the desktop groups with its entry', async () => {
  const display = await startDisplay();
  running.push(() => display.stop());
  const standin = await startStandin();
  running.push(() => standin.stop());
  await resetStandin();
  // The scratch root's icons are where the icon theme looks first, as /usr/share's would be.
  const systemDirs = process.env.XDG_DATA_DIRS || '/usr/local/share:/usr/share';
  const dataDirs = `${path.join(root, 'usr/share')}:${systemDirs}`;
  const app = await startApp(display.display,
    { program: installed('zindle_desktop'), env: { XDG_DATA_DIRS: dataDirs } });
  running.push(() => app.stop());

  // The main page's scripts report its size and the tab strip's payload: the page loaded in the
  // program's window, with the strip script built into the installed program.
  const tabs = await waitForEvent('the main page\'s tab payload', (e) => e.kind === 'set-tabs', 30000);
  assert.deepEqual(tabs.data.payload.order, [{ label: 'main', title: 'Zindle', url: SERVICE }]);
  await waitFor('the main page filling the window', async () => (await events()).some(
    (e) => e.kind === 'viewport' && e.host.startsWith('127.0.0.1') && e.data.path === '/'
      && e.data.w === 1280 && e.data.h === 840));

  // What the user sees: the service's page header, under the strip, painted in the window.
  const win = await windowGeometry(display.display);
  const shot = path.join(tmpdir(), 'zindle-package-main.png');
  const headerBlue = '31,59,99';
  let seen;
  await waitFor('the main page painted', () => {
    screenshot(display.display, shot);
    seen = pixel(shot, win.x + win.width - 20, win.y + 42 + 26).join();
    return seen === headerBlue;
  }, 20000, 500).catch(() => assert.fail(`the header's pixel is ${seen}`));

  const x = { env: { ...process.env, DISPLAY: display.display } };
  const prop = (name, ...format) =>
    execFileSync('xprop', ['-id', win.id, '-notype', ...format, name], x).toString();
  const wmClass = / = "(.*)", "(.*)"/.exec(prop('WM_CLASS'));
  assert.deepEqual([wmClass[1], wmClass[2]], [entry.StartupWMClass, entry.StartupWMClass]);
  assert.equal(/ = "(.*)"/.exec(prop('_NET_WM_NAME'))[1], entry.Name);

  // The window's icon is the theme's icon of the entry's name, as installed: _NET_WM_ICON holds,
  // for each size offered, the width, the height and the ARGB pixels.
  const cards = prop('_NET_WM_ICON', '-f', '_NET_WM_ICON', '32c', '=$0+')
    .split('=')[1].split(',').map(Number);
  let compared = 0;
  for (let i = 0; i + 2 <= cards.length; i += 2 + cards[i] * cards[i + 1]) {
    const size = cards[i];
    if (!ICON_SIZES.includes(size) || cards[i + 1] !== size) continue;
    const png = path.join(root, `usr/share/icons/hicolor/${size}x${size}/apps/${entry.Icon}.png`);
    const rgba = execFileSync('convert', [png, '-depth', '8', 'rgba:-']);
    for (let k = 0; k < size * size; k++) {
      const argb = cards[i + 2 + k];
      const shown = [argb >>> 16 & 255, argb >>> 8 & 255, argb & 255, argb >>> 24];
      const drawn = [...rgba.subarray(4 * k, 4 * k + 4)];
      assert.ok(shown.every((v, c) => Math.abs(v - drawn[c]) <= 1),
        `${size}-pixel icon at ${k}: ${shown} is not ${drawn}`);
    }
    compared++;
  }
  assert.ok(compared > 0, 'the window offers the icon in one of its sizes');
});

test('lintian finds no error in the package', () => {
  const r = spawnSync('lintian', ['--display-info', deb], { encoding: 'utf8' });
  const tags = r.stdout.split('\n').filter((l) => /^[EWIP]: /.test(l));
  console.log(`lintian: ${tags.length ? `\n${tags.join('\n')}` : 'no tags'}`);
  assert.deepEqual(tags.filter((l) => l.startsWith('E: ')), []);
  assert.equal(r.status, 0, r.stderr);
});
