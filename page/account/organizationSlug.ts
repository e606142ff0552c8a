// The slug of a new organization: the typed one, lower case, white space runs as one "-"; else one made
// from the time.
export function organizationSlug(typed: string, now: number = Date.now()): string {
  const slug = typed.trim().toLowerCase().replace(/\s+/g, '-');
  return slug || `org-${now.toString(36)}`;
}
