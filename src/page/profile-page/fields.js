// The eight profile keys this page edits, and the pure rules for showing and saving them.

export const FIELDS = ['name', 'phone', 'email', 'school', 'major', 'degree', 'city', 'gender'];

export const STATUS = {
  EMPTY_PROFILE: '还没有档案，填好下面保存即可。',
  SAVED: '已保存 ✓（已同步到各标签页）',
  SETTINGS_SAVED: '设置已保存 ✓',
  FAILED: '保存失败，请重试',
};

export function inputId(key) {
  return 'f-' + key;
}

// Only truthy values are shown; a list shows its elements joined by commas.
export function displayValue(value) {
  return value ? String(value) : '';
}

// The profile to save: every key of `profile` is kept, the eight keys take the trimmed input
// values, and an empty input removes its key.
export function editedProfile(profile, inputs) {
  const next = { ...profile };
  for (const key of FIELDS) {
    const value = String(inputs[key] ?? '').trim();
    if (value) next[key] = value;
    else delete next[key];
  }
  return next;
}

export function resultText(word, okText) {
  return word === 'ok' ? okText : STATUS.FAILED;
}
