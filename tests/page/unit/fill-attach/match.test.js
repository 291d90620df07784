// The attachment filler's pure rules, as the built script exports them to a CommonJS loader.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../../../..');
const scriptPath = join(process.env.ZINDLE_PAGE_DIR || join(repo, 'build', 'page'), 'fill-attach.js');

function load() {
  assert.ok(existsSync(scriptPath), `${scriptPath} is missing: build the page scripts first`);
  const module = { exports: {} };
  vm.runInContext(readFileSync(scriptPath, 'utf8'), vm.createContext({ module }), { filename: scriptPath });
  return module.exports;
}

const fa = load();
// Objects made inside the context carry its prototypes; compare them as plain data.
const local = (v) => (v === undefined ? v : JSON.parse(JSON.stringify(v)));

test('the pure functions, and only they, are exported without a window', () => {
  assert.deepEqual(Object.keys(fa).sort(),
    ['acceptFits', 'acceptIsImage', 'classifySlot', 'fitCheck', 'fmtSize', 'parseSizeHint', 'pickDefault']);
});

test('a slot\'s label and accept attribute decide the kind it wants', () => {
  const cases = [
    ['上传证件照', '', 'photo'],
    ['个人照片', '', 'photo'],
    ['免冠一寸照片', '.pdf', 'photo'],
    ['照片', '', null],
    ['照片', 'image/*', 'photo'],
    ['照片', '.JPG, .png', 'photo'],
    ['照片', '.pdf', null],
    ['生活照（全身）', '', 'life'],
    ['近照', 'image/*', 'life'],
    ['资格证书扫描件', '', 'cert'],
    ['成绩单扫描', '', 'cert'],
    ['个人简历', '', 'resume'],
    ['My CV', '', 'resume'],
    ['RESUME', '', 'resume'],
    ['cvs', '', null],
    ['resumes', '', null],
    ['上传附件', '', null],
    ['', 'image/*', null],
    // The first rule that matches wins: a photo on a résumé is still a photo.
    ['简历照片（证件照）', '', 'photo'],
  ];
  for (const [text, accept, kind] of cases) assert.equal(fa.classifySlot(text, accept), kind, `${text} / ${accept}`);
});

test('accept tokens match names, media types and bare extensions', () => {
  const pdf = { name: 'CV.PDF', mime: 'application/pdf' };
  const jpg = { name: 'me.jpeg', mime: 'image/jpeg' };
  const cases = [
    [pdf, '', true], [pdf, ' , ', true], [pdf, '.pdf', true], [pdf, '.doc,.docx', false],
    [pdf, 'application/pdf', true], [pdf, 'application/*', true], [pdf, 'image/*', false],
    [pdf, 'pdf', true], [pdf, 'df', false], [jpg, 'image/*', true], [jpg, '.jpg', false],
    [jpg, 'IMAGE/JPEG', true], [jpg, 'jpeg', true],
  ];
  for (const [meta, accept, fits] of cases) assert.equal(fa.acceptFits(meta, accept), fits, `${meta.name} / ${accept}`);
  for (const [accept, image] of [['image/png', true], ['.webp', true], ['.BMP ', true], ['.pdf', false], ['', false], ['png', false]]) {
    assert.equal(fa.acceptIsImage(accept), image, accept);
  }
});

test('size hints give the first stated limit in bytes and as written', () => {
  const cases = [
    ['大小不超过 500KB', { bytes: 512000, text: '500KB' }],
    ['上限2M', { bytes: 2097152, text: '2MB' }],
    ['文件小于 1.5 mb，格式 pdf', { bytes: 1572864, text: '1.5MB' }],
    ['≤200k', { bytes: 204800, text: '200KB' }],
    ['最大 10MB，不超过 1MB', { bytes: 10485760, text: '10MB' }],
    ['最大 文件 上限3M', { bytes: 3145728, text: '3MB' }],
    ['请上传 2MB 以内的文件', null],
    ['不超过 5 GB', null],
  ];
  for (const [text, hint] of cases) assert.deepEqual(local(fa.parseSizeHint(text)), hint, text);
});

test('a stored file fits a slot by format, then by size', () => {
  const photo = { name: 'p.jpg', mime: 'image/jpeg', size: 600 * 1024 };
  const slot = (accept, limit) => ({ accept, limit });
  assert.deepEqual(local(fa.fitCheck(photo, slot('', null))), { ok: true });
  assert.deepEqual(local(fa.fitCheck(photo, slot('', fa.parseSizeHint('大小不超过 500KB')))), { ok: false, reason: '超过页面上限500KB' });
  assert.deepEqual(local(fa.fitCheck({ name: 'a.docx', mime: 'x', size: 1 }, slot('.pdf', null))), { ok: false, reason: '格式不符合页面要求' });
  assert.deepEqual(local(fa.fitCheck(photo, slot('image/*', { bytes: 600 * 1024, text: '600KB' }))), { ok: true });
});

test('the default pick follows the page\'s language, else the newest file', () => {
  const files = [
    { id: 'a', note: '' },
    { id: 'b', note: '英文版' },
    { id: 'c', note: '中文' },
    { id: 'd', note: 'EN version' },
    { id: 'e', note: '' },
  ];
  assert.equal(fa.pickDefault(files, 'en').id, 'b');
  assert.equal(fa.pickDefault(files.filter((f) => f.id !== 'b'), 'en').id, 'd');
  assert.equal(fa.pickDefault(files, 'zh').id, 'c');
  assert.equal(fa.pickDefault([{ id: 'x', note: 'open' }, { id: 'y', note: '' }], 'en').id, 'y');  // "en" inside a word
  assert.equal(fa.pickDefault([], 'zh'), undefined);
});

test('sizes read as bytes, kilobytes and megabytes', () => {
  const cases = [[0, '0B'], [1023, '1023B'], [1024, '1.0KB'], [10239, '10.0KB'], [10240, '10KB'],
    [600 * 1024, '600KB'], [1048575, '1024KB'], [1048576, '1.0MB'], [20 * 1048576, '20.0MB']];
  for (const [n, text] of cases) assert.equal(fa.fmtSize(n), text, String(n));
});
