// The fill core published as the bundle publishes it, for the AI script's modules to read.
import '../../../../src/page/fill-core/index.js';

export const SRC = '../../../../src/page/fill-ai';

// A scanned field as the executor's scan gives it.
export const field = (id, label, extra = {}) => ({
  id, label, placeholder: '', section: '', kind: 'text', entryIndex: 0, required: false, ...extra,
});
