// The one career-centre site served by the talk sync. The native side sends its address and
// school with every call; these are only the fall-backs, kept equal to the build's defaults.
export const CAREER_SITE_URL = 'http://127.0.0.3:18480';
export const DEFAULT_SCHOOL = 'standin-university';
export const SCHOOL_SHORT_NAME = '示范大学';
