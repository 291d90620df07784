// scripts/include-graph --check on small source trees: it passes trees whose includes point down
// and fails each way of pointing up or round a loop, naming the include.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const SCRIPT = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'scripts', 'include-graph');

// A tree of files, each including the listed files of the same tree.
function tree(files) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'include-graph-'));
  for (const name of new Set([...Object.keys(files), ...Object.values(files).flat()])) {
    fs.mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
    const includes = (files[name] ?? []).map((f) => `#include "${f}"\n`).join('');
    fs.writeFileSync(path.join(root, name), includes);
  }
  return root;
}

function check(files) {
  const root = tree(files);
  try {
    const run = spawnSync(process.execPath, [SCRIPT, '--check', '--root', root], { encoding: 'utf8' });
    return { status: run.status, out: run.stdout + run.stderr };
  } finally {
    fs.rmSync(root, { recursive: true, force: true });
  }
}

// Every layer in use, each including only downwards; a subsystem using another one way.
const LAYERED = {
  'common/files.h': ['host/host.h'],
  'core/core.h': ['host/host.h', 'common/files.h'],
  'tabs/tabs.h': ['core/core.h'],
  'profile/delivery.cpp': ['tabs/tabs.h', 'core/core.h'],
  'main/app.h': ['profile/delivery.cpp', 'tabs/tabs.h'],
  // The window shell and the composition may include each other.
  'main/shell/bridge.h': ['main/app.h'],
  'main/app.cpp': ['main/shell/bridge.h'],
};

test('a tree whose includes point down passes', () => {
  const { status, out } = check(LAYERED);
  assert.equal(status, 0, out);
  assert.match(out, /includes point down only/);
});

test('an include that points up or round a loop fails, naming it', () => {
  const cases = [
    ['the core includes a subsystem', { 'core/eval.cpp': ['tabs/tabs.h'] }, /points up: core\/eval\.cpp -> tabs\/tabs\.h/],
    ['the core includes main', { 'core/eval.h': ['main/app.h'] }, /points up: core\/eval\.h -> main\/app\.h/],
    ['a subsystem includes main', { 'tabs/tabs.cpp': ['main/shell/bridge.h'] }, /points up: tabs\/tabs\.cpp -> main\/shell\/bridge\.h/],
    ['common includes the core', { 'common/files.cpp': ['core/core.h'] }, /points up: common\/files\.cpp -> core\/core\.h/],
    ['two subsystems include each other', { 'tabs/tabs.cpp': ['profile/delivery.cpp'] }, /folders in a loop: profile, tabs\n {2}profile\/delivery\.cpp -> tabs\/tabs\.h\n {2}tabs\/tabs\.cpp -> profile\/delivery\.cpp/],
    [
      'three subsystems in a longer loop',
      { 'talks/sync.cpp': ['tabs/tabs.h'], 'tabs/tabs.cpp': ['attach/consent.h'], 'attach/consent.h': ['talks/sync.cpp'] },
      /folders in a loop: attach, tabs, talks/,
    ],
  ];
  for (const [name, extra, expected] of cases) {
    const files = { ...LAYERED };
    for (const [file, includes] of Object.entries(extra)) files[file] = [...(files[file] ?? []), ...includes];
    const { status, out } = check(files);
    assert.equal(status, 1, `${name}: ${out}`);
    assert.match(out, expected, name);
  }
});
