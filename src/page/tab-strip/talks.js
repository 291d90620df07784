import { bridge } from './bridge.js';
import { DEFAULT_SCHOOL } from './career-site.js';

export const TALKS_IMPORT_PATH = '/api/v1/talks/import';
const DEFAULT_KEEP_DAYS = 30;

export function talksImportBody(payload) {
  return {
    school: payload.school || DEFAULT_SCHOOL,
    raw_records: Array.isArray(payload.raw_records) ? payload.raw_records : [],
    keep_days: typeof payload.keep_days === 'number' ? payload.keep_days : DEFAULT_KEEP_DAYS,
    use_llm: true,
  };
}

// "unchanged" wins over "ok": the service may flag both when nothing was new.
export function classifyTalksResponse(status, body) {
  if (status === 401 || status === 403) return 'auth';
  if (body && body.unchanged) return 'unchanged';
  if (status >= 200 && status <= 299 && body && body.ok) return 'ok';
  return 'error';
}

export async function uploadTalks(payload) {
  const p = payload && typeof payload === 'object' ? payload : {};
  const fp = typeof p.fingerprint === 'string' ? p.fingerprint : '';
  let status = 'error';
  try {
    const response = await fetch(TALKS_IMPORT_PATH, {
      method: 'POST',
      credentials: 'same-origin',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(talksImportBody(p)),
    });
    const body = await response.json();
    status = classifyTalksResponse(response.status, body);
  } catch {
    status = 'error'; // no answer, or an answer that is not JSON, whatever its status
  }
  bridge({ action: 'talks-result', status, fp });
}
