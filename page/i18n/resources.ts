// The resource table: per language, the namespace dictionaries. The dictionaries themselves are JSON
// files under locales/<language>/<namespace>.json; until they are all written, languages start empty.

export type DictionaryTree = { readonly [segment: string]: string | DictionaryTree };
export type Language = 'fa' | 'en';
export type ResourceTable = Readonly<Record<Language, Readonly<Record<string, DictionaryTree>>>>;

export const resources: ResourceTable = { fa: {}, en: {} };
