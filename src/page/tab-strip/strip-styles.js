// Inline styles of the strip's elements and the rule sets of its style element.

export const FONT_STACK = '-apple-system,"PingFang SC",sans-serif';

export const BAR_STYLE =
  'position:fixed;left:0;right:0;top:0;height:42px;display:flex;align-items:center;' +
  'background:#dee1e6;color:#202124;z-index:2147483647;' +
  `font:14px/1 ${FONT_STACK};user-select:none;-webkit-user-select:none`;

export const NAV_BOX_STYLE = 'display:flex;align-items:center;gap:2px;padding:0 6px 0 2px';
export const NAV_BUTTON_STYLE =
  'width:28px;height:28px;border-radius:50%;text-align:center;font:15px/28px -apple-system,sans-serif';
export const TAB_BOX_STYLE = 'display:flex;align-items:center;min-width:0;overflow:hidden';
export const DRAG_STYLE = 'flex:1;align-self:stretch';

export const TAB_STYLE =
  'display:flex;align-items:center;gap:8px;margin:0 0 0 6px;padding:0 12px;' +
  'min-width:90px;max-width:220px;height:36px;border-radius:9px;overflow:hidden;' +
  'transition:width .18s ease,margin .18s ease,padding .18s ease,opacity .15s ease';
// The 20px line height keeps descenders visible under the bar's line height of 1.
export const TAB_NAME_STYLE =
  'overflow:hidden;text-overflow:ellipsis;white-space:nowrap;line-height:20px;padding-bottom:1px';
export const TAB_CLOSE_STYLE = 'border-radius:50%;padding:1px 6px;color:#5f6368;font-size:16px;line-height:1';

const S = '#zindle-strip';
const LIGHT = `${S} .zindle-light`;
const FS = ':root.zindle-fullscreen';
const GREY = '#c9c9cc';

// The hover background must win over the tab's inline transparent background.
const POINTER_RULES = `
${S}{cursor:default}
${S} .zindle-nav{cursor:default}
${S} .zindle-nav:not([data-disabled]){cursor:pointer}
${S} .tab{cursor:pointer}
${S} .tab:not(.active):hover{background:rgba(0,0,0,.07)!important}
${S} .zindle-nav:not([data-disabled]):hover{background:rgba(0,0,0,.07);border-radius:50%}
`;

const LIGHT_RULES = `
${S} .zindle-lights{display:flex;align-items:center;gap:8px;padding:0 10px 0 12px;width:52px;flex-shrink:0;overflow:hidden;box-sizing:content-box}
${LIGHT}{width:12px;height:12px;border-radius:50%;box-sizing:border-box;border:.5px solid rgba(0,0,0,.12);display:flex;align-items:center;justify-content:center;cursor:default;overflow:hidden}
${LIGHT} svg{width:12px;height:12px;display:block;opacity:0;pointer-events:none}
${S} .zindle-lights:hover .zindle-light svg{opacity:1}
${LIGHT}[data-action="win-close"]{background:#ff5f57}
${LIGHT}[data-action="win-minimize"]{background:#febc2e}
${LIGHT}[data-action="win-toggle-max"]{background:#28c840}
${FS} ${S} .wl-enter{display:none}
:root:not(.zindle-fullscreen) ${S} .wl-exit{display:none}
:root.zindle-inactive ${S} .zindle-lights:not(:hover) .zindle-light{background:${GREY}!important;border-color:rgba(0,0,0,.08)}
${FS} ${LIGHT}[data-action="win-minimize"]{background:${GREY}!important}
${FS} ${LIGHT}[data-action="win-minimize"] svg{opacity:0!important}
`;

// In full screen the buttons collapse; hovering anywhere on the bar brings them back.
const FULLSCREEN_RULES = `
${S} .zindle-lights{transition:width .2s ease,padding .2s ease,opacity .2s ease}
${FS} ${S}:not(.zindle-strip-hover) .zindle-lights{width:0;padding-left:8px;padding-right:0;opacity:0;pointer-events:none}
@media (prefers-reduced-motion: reduce){${S} .zindle-lights{transition:none!important}}
`;

export const STRIP_RULES = POINTER_RULES + LIGHT_RULES + FULLSCREEN_RULES;
