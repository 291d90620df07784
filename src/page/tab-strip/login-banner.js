import { bridge, rootElement } from './bridge.js';
import { openTab } from './links.js';
import { FONT_STACK } from './strip-styles.js';
import { CAREER_SITE_URL, SCHOOL_SHORT_NAME } from './career-site.js';

export const BANNER_ID = 'zindle-talks-login';
export const BANNER_MESSAGE =
  '宣讲会自动更新需要登录就业网（就业网要求登录时才需要）。账号信息只留在本机，不会上传。';

const BANNER_STYLE =
  'position:fixed;left:0;right:0;bottom:0;z-index:2147483646;display:flex;align-items:center;' +
  'gap:10px;padding:10px 14px;background:#fff4e5;color:#202124;border-top:1px solid #f0c36d;' +
  `font:13px/1.4 ${FONT_STACK}`;
const BUTTON_STYLE =
  'padding:4px 12px;border-radius:8px;border:1px solid #d0d0d0;background:#fff;cursor:pointer;' +
  `font:13px ${FONT_STACK}`;

export function removeLoginBanner() {
  const banner = document.getElementById(BANNER_ID);
  if (banner) banner.remove();
}

export function showLoginBanner(url) {
  if (document.getElementById(BANNER_ID)) return;
  const host = rootElement();
  if (!host) return;
  const banner = document.createElement('div');
  banner.id = BANNER_ID;
  banner.style.cssText = BANNER_STYLE;

  const message = document.createElement('span');
  message.style.flex = '1';
  message.textContent = SCHOOL_SHORT_NAME + BANNER_MESSAGE;
  banner.appendChild(message);

  const buttons = [
    ['去登录', () => openTab(url || CAREER_SITE_URL)],
    ['我已登录', () => bridge({ action: 'talks-login-done' })],
    ['忽略', removeLoginBanner],
  ];
  for (const [text, onClick] of buttons) {
    const button = document.createElement('button');
    button.type = 'button';
    button.style.cssText = BUTTON_STYLE;
    button.textContent = text;
    button.addEventListener('click', onClick);
    banner.appendChild(button);
  }
  host.appendChild(banner);
}
