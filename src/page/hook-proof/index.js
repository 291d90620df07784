// Marks the bridge requests that the service's own page sends, so that the program can tell them
// from requests that other sites' frames aim at the same address. It runs in the top document's
// page world before any of the page's scripts, and only on the service's pages: the proof never
// enters another site's document. The site keeps sending its requests as it always has, by
// pointing a hidden frame's src at the hook address; frames of other documents have their own
// prototypes and never pass through here.
import { withProof, isServicePage } from './proof.js';

// The program puts this run's values in place of these literals when it injects the script.
const SERVICE_URL = '__ZINDLE_BASE_URL__';
const PROOF = '__ZINDLE_HOOK_PROOF__';

function install() {
  const mark = (value) => withProof(value, document.baseURI, SERVICE_URL, PROOF);

  const src = Object.getOwnPropertyDescriptor(HTMLIFrameElement.prototype, 'src');
  Object.defineProperty(HTMLIFrameElement.prototype, 'src', {
    ...src,
    set(value) {
      src.set.call(this, mark(value));
    },
  });

  const setAttribute = Element.prototype.setAttribute;
  Element.prototype.setAttribute = function (name, value) {
    const isFrameSrc = this instanceof HTMLIFrameElement && String(name).toLowerCase() === 'src';
    return setAttribute.call(this, name, isFrameSrc ? mark(value) : value);
  };
}

if (isServicePage(location, SERVICE_URL)) install();
