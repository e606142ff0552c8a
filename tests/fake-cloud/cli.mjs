#!/usr/bin/env node
// Starts the fake cloud service by hand: node tests/fake-cloud/cli.mjs [--port 8055] [--email e] [--password p]
import { parseArgs } from 'node:util';
import { startFakeCloud } from './server.mjs';

const { values } = parseArgs({
  options: {
    port: { type: 'string', default: '8055' },
    email: { type: 'string', default: 'demo@pelmora.test' },
    password: { type: 'string', default: 'demo-pass-1234' },
  },
});

const { url, control } = await startFakeCloud({ port: Number(values.port) });
const user = control.addUser({ email: values.email, password: values.password, first_name: 'Demo' });
const org = control.addOrganization({ name: 'فروشگاه نمونه', slug: 'demo-shop' }, user.id);
control.seed('warehouses', [{ organization_id: org.id, name: 'انبار مرکزی', code: 'WH-MAIN', is_default: true, status: 'active' }]);
console.log(`Fake cloud service on ${url}`);
console.log(`Sign in with ${values.email} / ${values.password} (organization ${org.id}).`);
console.log(`Faults: POST ${url}/__control/fail {"path":"/items/orders","status":503} · ${url}/__control/clearFaults`);
