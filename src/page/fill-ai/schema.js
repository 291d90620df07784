// The profile's structure, all the model learns of it: which keys exist, how many entries each
// list has, the type of every value, the enumerations' vocabularies and the names of the user's
// own entries. Never a value.
import { core, isPlainObject } from './core.js';
import { KEY_RE, enumsOf } from './constants.js';

const DATE_RE = /^\d{4}\D\d{1,2}(?:\D\d{1,2})?\D?$/;
const LONG_TEXT_CHARS = 60;

export function valueType(key, value, enums) {
  if (Object.prototype.hasOwnProperty.call(enums, key)) return `enum:${key}`;
  const text = String(value);
  if (DATE_RE.test(text.trim())) return 'date';
  return text.length > LONG_TEXT_CHARS ? 'longtext' : 'text';
}

function listKeys(entries, present, enums) {
  const keys = {};
  for (const entry of entries) {
    for (const [key, value] of Object.entries(entry)) {
      if (!KEY_RE.test(key) || key in keys || !present(value)) continue;
      keys[key] = valueType(key, value, enums);
    }
  }
  return keys;
}

/** { fields, lists, enums, custom? } of the profile, after the core's derived keys are added. */
export function profileSchema(profile) {
  const c = core();
  const enums = enumsOf(c.VALUE_HINTS);
  const p = c.deriveProfile(isPlainObject(profile) ? profile : {});
  const fields = {};
  const lists = {};
  for (const [key, value] of Object.entries(p)) {
    if (key === 'custom' || !KEY_RE.test(key)) continue;
    if (Array.isArray(value)) {
      const entries = value.filter(isPlainObject);
      if (entries.length) lists[key] = { count: entries.length, keys: listKeys(entries, c.present, enums) };
    } else if (c.present(value)) {
      fields[key] = valueType(key, value, enums);
    }
  }
  const used = new Set([...Object.values(fields), ...Object.values(lists).flatMap((l) => Object.values(l.keys))]);
  const schemaEnums = {};
  for (const [key, values] of Object.entries(enums)) if (used.has(`enum:${key}`)) schemaEnums[key] = values;
  const schema = { fields, lists, enums: schemaEnums };
  const custom = c.customEntries(p);
  if (custom.length) {
    schema.custom = custom.map((e) => String(e.name));
    lists.custom = { count: custom.length, keys: { value: 'text' } };
  }
  return schema;
}
