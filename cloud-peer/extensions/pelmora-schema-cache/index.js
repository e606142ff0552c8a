// Directus's copy of the schema in this process, read on every request, kept in a faster form
// (lib/schema-copy.mjs). What clears the copy (a schema change, here or on another instance) is untouched.
import { getCache } from '@directus/api/cache';
import { useSchemaCopyForms } from '../../lib/schema-copy.mjs';

export default ({ init }, { logger }) => {
  init('app.before', async () => {
    if (!(await useSchemaCopyForms(getCache().localSchemaCache))) logger.warn('the schema copy is kept as Directus has it');
  });
};
