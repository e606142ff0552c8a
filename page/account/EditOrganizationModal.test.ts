import { describe, expect, it } from 'vitest';
import { organizationChanges, organizationFormOf } from './EditOrganizationModal';

const stored = { id: 3, name: 'بوتیک', slug: 'boutique', status: 'active', phone: '021', logo: 'media_1' };

describe('organization changes', () => {
  it.each([
    ['a slug with capitals and spaces', '  Boutique  Tehran ', 'boutique-tehran'],
    ['a cleared slug', '   ', 'boutique'],
    ['an unchanged slug', 'boutique', 'boutique'],
  ])('%s is saved as %j', (_name, slug, saved) => {
    expect(organizationChanges({ ...organizationFormOf(stored), slug }, stored).slug).toBe(saved);
  });

  it('writes null for cleared optional fields, keeps the status and fills defaults', () => {
    const form = { ...organizationFormOf(stored), phone: ' ', logo: '', name: ' New name ' };
    expect(organizationFormOf({})).toMatchObject({ currency: 'TOMAN', timezone: 'Asia/Tehran' });
    expect(organizationChanges(form, stored)).toMatchObject({ name: 'New name', phone: null, logo: null, mobile: null, address: null, status: 'active' });
  });
});
