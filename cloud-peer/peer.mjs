#!/usr/bin/env node
// The local cloud peer: a Directus server with the program's collections and member permissions.
//   node cloud-peer/peer.mjs bootstrap   create the database and admin, apply the schema when it changed
//                                        (--force applies it again; either way it is safe to repeat)
//   node cloud-peer/peer.mjs start       bootstrap when needed, start on 127.0.0.1 and print the address
//   node cloud-peer/peer.mjs stop        stop the running peer
//   node cloud-peer/peer.mjs status      print the address of the running peer, or fail
//   node cloud-peer/peer.mjs role        print the id of the member role (what sign-ups are given)
// Settings: PELMORA_PEER_DATA (data folder), PELMORA_PEER_PORT (8055), PELMORA_PEER_ADMIN_EMAIL,
// PELMORA_PEER_ADMIN_PASSWORD (first bootstrap of a folder only), PELMORA_PEER_ACCESS_TOKEN_TTL (15m).
import { bootstrap, isCurrent, startPeer } from './lib/bootstrap.mjs';
import { MEMBER_ROLE_ID, dataFolder, paths, peerPort, peerUrl } from './lib/settings.mjs';
import { runningPid, runningPort, stopServer } from './lib/server.mjs';

const commands = {
  async bootstrap() {
    const folder = dataFolder();
    const force = process.argv.includes('--force');
    if (force || !isCurrent(folder)) await bootstrap(folder);
    console.log(`peer: ready in ${folder} (admin credentials in ${paths(folder).secrets})`);
  },
  async start() {
    const folder = dataFolder();
    const url = await startPeer(folder, peerPort());
    console.log(url);
  },
  async stop() {
    const pid = await stopServer(dataFolder());
    console.error(pid ? `peer: stopped (pid ${pid})` : 'peer: was not running');
  },
  async role() {
    console.log(MEMBER_ROLE_ID);
  },
  async status() {
    const folder = dataFolder();
    if (!runningPid(folder)) {
      console.error('peer: not running');
      process.exitCode = 1;
      return;
    }
    console.log(peerUrl(runningPort(folder)));
  },
};

const command = commands[process.argv[2]];
if (!command) {
  console.error('usage: peer.mjs bootstrap|start|stop|status|role');
  process.exit(2);
}
command().catch((error) => {
  console.error(`peer: ${error.message}`);
  process.exit(1);
});
