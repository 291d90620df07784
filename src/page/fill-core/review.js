// The closing review: every field in one of four states, each with its colour.

export const COLORS = Object.freeze({
  已填: '#1e8e3e',
  未填: '#9aa0a6',
  需补充: '#d93025',
  不确定: '#f29900',
});

// Two reasons in one text; either may be empty.
export const joinReason = (a, b) => (a && b ? `${a}；${b}` : a || b);

// A planned row, or an uncertain one that was still tried, is decided by its step.
function resolveRow(row, result) {
  if (row.state !== '待执行' && !(row.state === '不确定' && result)) return row;
  if (!result) return { ...row, state: '不确定', reason: row.reason || '未执行' };
  // Hidden or covered when its turn came: left untouched, as the unseen fields of the scan are.
  if (!result.ok && result.unseen) return { ...row, state: '未填', reason: result.reason };
  if (!result.ok) return { ...row, state: '不确定', reason: `填写后回读不一致（${result.reason ?? ''}）` };
  // A phone filled on a placeholder match stays uncertain even when the step worked.
  const state = row.state === '不确定' ? '不确定' : '已填';
  let reason = result.method === 'native' ? '原生输入' : row.reason || '';
  if (row.confidence === 'low' && !reason.includes('请核对')) reason = joinReason(reason, '低把握，请核对');
  return { ...row, state, reason };
}

export function reviewSummary(rows, results) {
  const byId = new Map();
  for (const r of Array.isArray(results) ? results : []) {
    // Add and expand steps carry no field handle.
    if (r && r.fieldId) byId.set(r.fieldId, r);
  }
  const counts = Object.fromEntries(Object.keys(COLORS).map((s) => [s, 0]));
  let needChecks = 0;
  const items = (Array.isArray(rows) ? rows : []).filter(Boolean).map((row) => {
    const item = resolveRow(row, byId.get(row.id));
    const needCheck = item.confidence === 'low' && item.state === '已填';
    if (Object.prototype.hasOwnProperty.call(counts, item.state)) counts[item.state] += 1;
    if (needCheck) needChecks += 1;
    return { ...item, color: COLORS[item.state], needCheck };
  });
  const headline = `已填 ${counts.已填} · 需补充 ${counts.需补充} · 不确定 ${counts.不确定} · 未填 ${counts.未填}`
    + '。已自动填写，请逐项检查后再提交；标★（橙色）的是把握较低的'
    + (needChecks ? `，共 ${needChecks} 项` : '')
    + '。提交请您自己点。';
  return { items, counts, colors: COLORS, submitManual: true, headline };
}
