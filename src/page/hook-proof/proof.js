// Which hook addresses get the proof, and how it is added.
export const HOOK_PATH = '/__desktop_hook__';
export const PROOF_FIELD = 'zindle-proof';

// The service is an exact origin (scheme, host and port), never a host name: a page on the
// service's host at another port, or on plain http, is another site.
function originOf(url) {
  try {
    return new URL(url).origin;
  } catch {
    return null;
  }
}

/**
 * The address a frame is sent to, with the proof added when it is the service's hook address;
 * any other value is returned unchanged. The field goes last, so it wins over any field of the
 * same name already in the query; the fragment stays where it is.
 */
export function withProof(value, baseUrl, serviceUrl, proof) {
  const text = String(value);
  let url;
  try {
    url = new URL(text, baseUrl);
  } catch {
    return value;
  }
  if (url.origin !== originOf(serviceUrl) || url.pathname !== HOOK_PATH) return value;
  const hash = text.indexOf('#');
  const head = hash < 0 ? text : text.slice(0, hash);
  const tail = hash < 0 ? '' : text.slice(hash);
  const joint = !head.includes('?') ? '?' : /[?&]$/.test(head) ? '' : '&';
  return `${head}${joint}${PROOF_FIELD}=${encodeURIComponent(proof)}${tail}`;
}

/** True when a document at `location` is one of the service's pages. */
export function isServicePage(location, serviceUrl) {
  return location.origin === originOf(serviceUrl);
}
