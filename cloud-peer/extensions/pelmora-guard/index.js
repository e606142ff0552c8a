// Keeps one member's request from stopping or filling the service, and a script from guessing passwords:
// - the export and import utilities and imports from an address answer 403 to everyone but the
//   administrator (an export runs after its answer, and a refused one used to end the process);
// - a failure nothing waited for is logged, never the end of the process;
// - an upload needs an active membership, and the uploads of an organization's members stay within its quota
//   (the size and kind of each file are bounded by Directus itself, see lib/settings.mjs);
// - sign-in, sign-up and the storefront are limited per address and minute, counted where the instances
//   share their counts (Redis) when they do;
// - no answer to a read is kept in Directus's cache;
// - revisions of a record that holds a secret, kept before such records had none, are removed.
import { createRequire } from 'node:module';
import { RateLimiterMemory, RateLimiterRedis } from 'rate-limiter-flexible';
import { SECRET_FIELDS, isActiveMember } from '../../lib/roles.mjs';
import { storefrontSlugOf } from '../../lib/storefront-site.mjs';

const require = createRequire(import.meta.url);

function refuse(res, status, code, message, retryAfterSeconds) {
  if (retryAfterSeconds) res.set('Retry-After', String(retryAfterSeconds));
  return res.status(status).json({ errors: [{ message, extensions: { code } }] });
}

const ADMIN_ONLY = [/^\/utils\/export(\/|$)/, /^\/utils\/import(\/|$)/, /^\/files\/import(\/|$)/];

function limiters(env) {
  const redis = env.REDIS_ENABLED === true || env.REDIS_ENABLED === 'true' ? env.REDIS : '';
  const storeClient = redis ? new (require('ioredis'))(redis, { enableOfflineQueue: true, maxRetriesPerRequest: 3 }) : null;
  const make = (keyPrefix, points) =>
    storeClient
      ? new RateLimiterRedis({ storeClient, keyPrefix: `pelmora-${keyPrefix}`, points, duration: 60 })
      : new RateLimiterMemory({ keyPrefix, points, duration: 60 });
  return {
    signIn: make('sign-in', Number(env.PELMORA_SIGN_IN_LIMIT) || 20),
    signUp: make('sign-up', Number(env.PELMORA_SIGN_UP_LIMIT) || 5),
    public: make('public', Number(env.PELMORA_PUBLIC_LIMIT) || 120),
  };
}

/** Which limit a request counts against, or null. */
function limitOf(req) {
  const path = req.path;
  if (req.method === 'POST' && (path === '/auth/login' || path === '/auth/password/request')) return 'signIn';
  if (req.method === 'POST' && (path === '/users/register' || (path === '/users' && !req.accountability?.user))) return 'signUp';
  // The storefront's page and its catalog calls (which reach here under the endpoint's own path).
  if (path.startsWith('/public-catalog/') || storefrontSlugOf(path) !== null) return 'public';
  return null;
}

const isUpload = (req) =>
  (req.method === 'POST' && req.path === '/files') || (req.method === 'PATCH' && /^\/files\/[^/]+$/.test(req.path));
const isMultipart = (req) => String(req.headers['content-type'] ?? '').toLowerCase().startsWith('multipart/');

/** The organizations an upload is counted in, and whether one of them is over its quota with it. */
async function uploadProblem(database, userId, incomingBytes, quotaBytes) {
  const memberships = await database('organization_users').where({ user_id: userId }).select('organization_id', 'status');
  const organizations = [...new Set(memberships.filter(isActiveMember).map((row) => Number(row.organization_id)))];
  if (organizations.length === 0) return 'member';
  for (const organizationId of organizations) {
    const [{ used }] = await database('directus_files')
      .whereIn('uploaded_by', database('organization_users').where({ organization_id: organizationId }).select('user_id'))
      .sum({ used: 'filesize' });
    if ((Number(used) || 0) + incomingBytes > quotaBytes) return 'quota';
  }
  return null;
}

export default ({ init }, { env, database, logger }) => {
  // A failure that no request waited for (such as an export started after its answer) is logged; the
  // process goes on serving everyone else.
  process.on('unhandledRejection', (reason) => logger.error(reason, 'a failure no request waited for'));

  const limit = limiters(env);
  const quotaBytes = (Number(env.PELMORA_UPLOAD_QUOTA_MB) || 500) * 1024 * 1024;

  init('app.after', async () => {
    try {
      await database('directus_revisions').whereIn('collection', Object.keys(SECRET_FIELDS)).delete();
    } catch (error) {
      logger.warn(error, 'old revisions of secret records could not be removed');
    }
  });

  // Directus's cache is on for the permissions it keeps (lib/settings.mjs); an answer to a read is never kept,
  // since a write inside a sale or by another instance would not clear it in time.
  init('middlewares.before', ({ app }) => {
    app.use((req, res, next) => {
      res.locals.cache = false;
      next();
    });
  });

  init('routes.before', ({ app }) => {
    app.use(async (req, res, next) => {
      try {
        const admin = req.accountability?.admin === true;
        if (!admin && ADMIN_ONLY.some((pattern) => pattern.test(req.path))) {
          return refuse(res, 403, 'FORBIDDEN', "You don't have permission to access this.");
        }
        const counted = admin ? null : limitOf(req);
        if (counted) {
          try {
            await limit[counted].consume(req.ip ?? req.socket?.remoteAddress ?? '');
          } catch (outcome) {
            if (outcome instanceof Error) throw outcome;
            return refuse(res, 429, 'REQUESTS_EXCEEDED', 'Too many requests; try again in a minute', Math.max(1, Math.ceil(outcome.msBeforeNext / 1000)));
          }
        }
        if (!admin && isUpload(req) && isMultipart(req)) {
          const userId = req.accountability?.user;
          if (!userId) return refuse(res, 403, 'FORBIDDEN', "You don't have permission to access this.");
          const problem = await uploadProblem(database, userId, Number(req.headers['content-length']) || 0, quotaBytes);
          if (problem === 'member') return refuse(res, 403, 'FORBIDDEN', 'Only a member of a shop uploads files');
          if (problem === 'quota') return refuse(res, 413, 'UPLOAD_QUOTA_EXCEEDED', "The shop's storage for files is full");
        }
        return next();
      } catch (error) {
        return next(error);
      }
    });
  });
};
