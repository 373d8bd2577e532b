import 'i18next';
import type en from './locales/en.json';

// Keys are typed from the English table: a key missing there fails the build.
declare module 'i18next' {
  interface CustomTypeOptions {
    resources: { translation: typeof en };
    returnNull: false;
  }
}
