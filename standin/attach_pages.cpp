// The attachment side of the stand-in: the service's attachment manager (upload in pieces through
// the client's bridge, list, replace, delete) and an employer form with file inputs whose own
// script reports what each input received.
#include <httplib.h>

#include "page_common.h"
#include "shared.h"

namespace standin {

// attachCall queues a request, and the next one is sent only after a reply whose op equals the
// busy call's action. After 20 s without one, the call resolves with ok false and 客户端没有回应. Every
// reply except a successful attach-chunk is reported. An upload is attach-begin with the id to
// replace (or empty), then attach-chunk pieces, then attach-commit, whose up is the stored id;
// replace is cleared only after a commit. A 768 KiB piece is exactly 1 MiB of base64, and a
// 2,000,000-byte file goes as three pieces, the last 427,136 bytes.
const char *const ATTACH_MANAGER_JS = R"JS(
// The client answers every management request with window.__zindleAttach({op, ok, msg, list, up}).
// Replies carry no request id, so requests go one at a time.
const ATTACH_PIECE_BYTES = 768 * 1024;  // about 1 MiB of base64 in the hook's query
const ATTACH_REPLY_MS = 20000;
const ATTACH_KIND_NAME = { photo: '证件照', life: '生活照', cert: '证书', resume: '简历' };
const attachState = { queue: [], busy: null, replace: null };

function attachEl(id) { return document.getElementById(id); }
function attachStatus(text) { attachEl('att-status').textContent = text; }

window.__zindleAttach = function (reply) {
  const call = attachState.busy;
  if (!reply || typeof reply !== 'object') return;
  if (reply.op !== 'attach-chunk' || !reply.ok) {
    report('attach-reply', { op: reply.op, ok: reply.ok, msg: reply.msg, up: reply.up });
  }
  if (!call || reply.op !== call.fields.action) return;
  attachState.busy = null;
  clearTimeout(call.timer);
  call.resolve(reply);
  attachNext();
};

function attachNext() {
  const call = attachState.queue.shift();
  if (!call) return;
  attachState.busy = call;
  call.timer = setTimeout(() => {
    if (attachState.busy !== call) return;
    attachState.busy = null;
    call.resolve({ op: call.fields.action, ok: false, msg: '客户端没有回应' });
    attachNext();
  }, ATTACH_REPLY_MS);
  bridge(call.fields);
}

function attachCall(fields) {
  return new Promise((resolve) => {
    attachState.queue.push({ fields, resolve });
    if (!attachState.busy) attachNext();
  });
}

function attachBase64(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

function attachFailed(msg) {
  attachStatus('失败：' + msg);
  report('attach-failed', { msg });
  return null;
}

// Uploads one file; the stored id, or null after showing why not.
async function attachUpload(file, kind, note) {
  const started = performance.now();
  const replace = attachState.replace ? attachState.replace.id : '';
  const progress = attachEl('att-progress');
  progress.value = 0;
  attachStatus('开始上传：' + file.name);
  const begun = await attachCall({ action: 'attach-begin', kind, name: file.name, size: String(file.size), note, replace });
  if (!begun.ok) return attachFailed(begun.msg);
  for (let seq = 0; seq * ATTACH_PIECE_BYTES < file.size; seq += 1) {
    const piece = file.slice(seq * ATTACH_PIECE_BYTES, (seq + 1) * ATTACH_PIECE_BYTES);
    const data = attachBase64(new Uint8Array(await piece.arrayBuffer()));
    const sent = await attachCall({ action: 'attach-chunk', up: begun.up, seq: String(seq), data });
    if (!sent.ok) return attachFailed(sent.msg);
    progress.value = Math.min(1, ((seq + 1) * ATTACH_PIECE_BYTES) / file.size);
    attachStatus('上传中 ' + Math.round(progress.value * 100) + '%');
  }
  const done = await attachCall({ action: 'attach-commit', up: begun.up });
  if (!done.ok) return attachFailed(done.msg);
  progress.value = 1;
  attachStatus('已上传：' + file.name);
  report('attach-uploaded', { id: done.up, name: file.name, size: file.size, kind, ms: performance.now() - started });
  attachState.replace = null;
  await attachRefresh();
  return done.up;
}

function attachRow(entry) {
  const row = document.createElement('tr');
  const cells = [entry.name, ATTACH_KIND_NAME[entry.kind] || entry.kind, entry.size + ' 字节', entry.note, entry.added];
  for (const text of cells) {
    const td = document.createElement('td');
    td.textContent = text;
    row.appendChild(td);
  }
  const actions = document.createElement('td');
  const replace = document.createElement('button');
  replace.textContent = '替换';
  replace.addEventListener('click', () => {
    attachState.replace = { id: entry.id, name: entry.name };
    attachStatus('下一次上传将替换：' + entry.name);
  });
  const remove = document.createElement('button');
  remove.textContent = '删除';
  remove.addEventListener('click', async () => {
    const r = await attachCall({ action: 'attach-delete', id: entry.id });
    attachStatus(r.ok ? '已删除：' + entry.name : '失败：' + r.msg);
    await attachRefresh();
  });
  actions.append(replace, remove);
  row.appendChild(actions);
  return row;
}

async function attachRefresh() {
  const r = await attachCall({ action: 'attach-list' });
  if (!r.ok) return attachFailed(r.msg);
  const body = attachEl('att-rows');
  body.replaceChildren(...r.list.map(attachRow));
  attachEl('att-empty').style.display = r.list.length ? 'none' : '';
  report('attach-list', { entries: r.list });
  return r.list;
}

attachEl('att-upload').addEventListener('click', () => {
  const file = attachEl('att-file').files[0];
  if (!file) return attachStatus('请先选择文件');
  const kind = document.querySelector('input[name="att-kind"]:checked').value;
  attachUpload(file, kind, attachEl('att-note').value);
});
attachEl('att-refresh').addEventListener('click', attachRefresh);
// For tests and benchmarks that hand the manager a file without the file chooser.
window.standinAttach = { upload: attachUpload, refresh: attachRefresh };

// Without the client (no strip) nobody would answer.
window.addEventListener('load', () => {
  if (stripPresent()) attachRefresh();
});

// Where the manager's controls are, in the view's coordinates, for tests that use them with real
// input: after load (and a jump to #attach-card) and after every scroll.
(function reportCardLayout() {
  const rect = (el) => {
    const r = el.getBoundingClientRect();
    return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) };
  };
  const send = () => {
    const kinds = Object.fromEntries([...document.querySelectorAll('input[name="att-kind"]')].map((el) => [el.value, rect(el)]));
    report('attach-card', { file: rect(attachEl('att-file')), upload: rect(attachEl('att-upload')), note: rect(attachEl('att-note')), kinds });
  };
  let timer = 0;
  const soon = () => { clearTimeout(timer); timer = setTimeout(send, 200); };
  window.addEventListener('load', soon);
  window.addEventListener('scroll', soon);
})();
)JS";

// ATTACH_MANAGER_JS looks up the card's ids (att-file, att-upload, att-note, att-progress,
// att-status, att-rows, att-empty) and the att-kind radios, so renaming one on either side breaks
// the other. The radio values match the keys of ATTACH_KIND_NAME, and photo starts checked, so the
// upload click finds a checked kind. The progress bar's max of 1 matches the 0 to 1 values the
// script sets. scroll-margin-top leaves 110 px above the card when the view jumps to #attach-card.
std::string attach_manager_card() {
    return R"(<section class="card" id="attach-card" style="scroll-margin-top: 110px">
<h2>附件库</h2>
<p class="muted">证件照、生活照、证书和简历只存在本机；网申表单里点“一键填写”后，逐个确认放进上传框。</p>
<p id="att-kinds"><label><input type="radio" name="att-kind" value="photo" checked> 证件照</label>
<label><input type="radio" name="att-kind" value="life"> 生活照</label>
<label><input type="radio" name="att-kind" value="cert"> 证书</label>
<label><input type="radio" name="att-kind" value="resume"> 简历</label>
<label>备注 <input id="att-note" maxlength="30" autocomplete="off"></label></p>
<p><input type="file" id="att-file"> <button id="att-upload" class="primary">上传</button><button id="att-refresh">刷新列表</button></p>
<p><progress id="att-progress" max="1" value="0"></progress> <span id="att-status"></span></p>
<table id="att-list"><thead><tr><th>名称</th><th>类型</th><th>大小</th><th>备注</th><th>添加时间</th><th></th></tr></thead>
<tbody id="att-rows"></tbody></table>
<p id="att-empty" class="muted">附件库还是空的。</p>
</section>
)";
}

namespace {

// Styles shared by the attachment form and its submitted reply. The 90 px labels line up the text
// inputs, and .upload-status keeps room for one line while still empty.
const char *const FORM_CSS = R"CSS(
body { background: #fff8e6; }
.card { background: transparent; border-color: #ecd9b0; }
.site-head { background: #0d6b4f; color: #fff; padding: 12px 24px; font-size: 16px; font-weight: 600; }
.upload-item { margin: 0 0 14px; }
.upload-label { font-weight: 600; margin: 0 0 4px; }
.hint { color: #5f6368; margin-left: 8px; }
.upload-status { color: #0d6b4f; min-height: 1.6em; }
form p label { display: inline-block; width: 90px; }
)CSS";

// Each input's change shows what arrived, as upload widgets do, and reports it with a checksum
// so that a test can compare the bytes with what was stored.
const char *const FORM_JS = R"JS(
function checksum(bytes) {
  let sum = 0;
  for (let i = 0; i < bytes.length; i += 1) sum = (sum * 31 + bytes[i]) >>> 0;
  return sum;
}
document.addEventListener('change', async (e) => {
  const input = e.target;
  if (!input || input.type !== 'file') return;
  const file = input.files && input.files[0];
  if (!file) return;
  const at = Date.now();
  const status = input.closest('.upload-item').querySelector('.upload-status');
  status.textContent = '已上传：' + file.name + '（' + file.size + ' 字节）';
  const bytes = new Uint8Array(await file.arrayBuffer());
  report('file-received', { input: input.id, name: file.name, size: file.size, type: file.type, checksum: checksum(bytes), at });
});

// What the client shows on this page, its fill button and its messages, for tests that act like
// a user: where to click, and what the user was told.
// The attachment card is closed to the page, but its box is not; the review's rows are the
// page's to read.
(function watchClient() {
  const last = {};
  const box = (el) => {
    const r = el && el.getBoundingClientRect();
    return r && r.width > 0 ? { x: Math.round(r.x), y: Math.round(r.y), w: Math.round(r.width), h: Math.round(r.height) } : null;
  };
  // Reports the data of this kind when it is there and differs from the last report.
  const changed = (kind, data) => {
    const text = data ? JSON.stringify(data) : '';
    if (text && text !== last[kind]) report(kind, data);
    last[kind] = text;
  };
  const check = () => {
    const button = box(document.getElementById('zindle-fill-btn'));
    changed('fill-button', button && { x: button.x + Math.round(button.w / 2), y: button.y + Math.round(button.h / 2) });
    const el = document.getElementById('zindle-fill-toast');
    changed('fill-toast', el && el.style.opacity !== '0' && el.textContent ? { text: el.textContent } : null);
    changed('fill-card', box(document.querySelector('[role="dialog"][aria-label="选择要上传的附件"]')));
    const rows = [...document.querySelectorAll('.zindle-attach-row')].map((r) => r.textContent);
    changed('fill-review', rows.length ? { rows } : null);
  };
  new MutationObserver(check).observe(document.documentElement,
    { childList: true, subtree: true, characterData: true, attributes: true });
  window.addEventListener('load', check);
})();

watchViewport();
)JS";

// The employer's attachment form, with FORM_JS as its script. The change handler finds a file
// input's status through closest('.upload-item'), so each file input needs that wrapper with a
// .upload-status inside. The input ids are what the file-received reports name. The reported
// checksum is sum times 31 plus each byte, kept to 32 unsigned bits; for bytes 1 and 2 it is
// 1*31+2 = 33.
std::string attach_form_page() {
    // The file inputs carry no name attribute, so a browser submit sends only name and phone. The
    // accept lists narrow the file chooser, and a-cert takes any type. The size limits in the
    // hints are text only: the change handler reports whatever file arrives.
    const std::string body = R"(<header class="site-head">网申 · 附件材料</header>
<main>
<section class="card">
<h1>附件材料</h1>
<form id="attach-form" method="post" action="/apply/attachments">
<p><label for="a-name">姓名</label><input id="a-name" name="name" placeholder="请输入姓名"></p>
<p><label for="a-phone">手机号码</label><input id="a-phone" name="phone" placeholder="请输入手机号码"></p>
<div class="upload-item"><div class="upload-label">证件照</div>
<input type="file" id="a-photo" accept=".jpg,.jpeg,.png"><span class="hint">jpg 或 png，大小不超过 500KB</span>
<div class="upload-status"></div></div>
<div class="upload-item"><div class="upload-label">个人简历</div>
<input type="file" id="a-resume" accept=".pdf,.doc,.docx"><span class="hint">PDF 或 Word，不超过 2MB</span>
<div class="upload-status"></div></div>
<div class="upload-item"><div class="upload-label">获奖证书</div>
<input type="file" id="a-cert"><div class="upload-status"></div></div>
<div class="upload-item"><div class="upload-label">英文简历（选填）</div>
<input type="file" id="a-resume-en" accept=".pdf"><div class="upload-status"></div></div>
<p><button id="apply-submit" class="primary" type="submit">提交申请</button></p>
</form>
</section>
</main>)";
    // The page is built anew on each GET, with title, styles, body and script passed in that
    // order.
    return html_page("网申表单 - 附件材料", FORM_CSS, body, FORM_JS);
}

}  // namespace

// Adds GET and POST on /apply/attachments. The POST handler holds shared by reference, so shared
// must outlive the server's request handling.
void add_employer_attach_form(httplib::Server &srv, Shared &shared) {
    srv.Get("/apply/attachments",
            [](const httplib::Request &, httplib::Response &res) { reply_html(res, attach_form_page()); });
    // Like the basic form's: a press of the submit button is logged, so a test can prove that the
    // client never presses it.
    srv.Post("/apply/attachments", [&shared](const httplib::Request &req, httplib::Response &res) {
        // The entry goes under the employer host as apply-submitted with the request's parameters.
        // For a browser submit of this form these are name and phone, so the entry shows that a
        // submit happened but not which files were chosen.
        shared.log.append(shared.hosts.employer, "apply-submitted", {{"fields", params_object(req)}});
        // The reply reuses FORM_CSS with an empty script, so neither the file reporter nor the
        // client watcher runs on it.
        reply_html(res, html_page("已提交", FORM_CSS, "<main><section class=\"card\">已提交</section></main>", ""));
    });
}

}  // namespace standin
