// Answer envelope, error shapes and body reading of the fake service, as Directus speaks them.

export class ServiceError extends Error {
  constructor(status, message, code, extensions = {}) {
    super(message);
    this.status = status;
    this.code = code;
    this.extensions = extensions;
  }
}

export const forbidden = () => new ServiceError(403, "You don't have permission to access this.", 'FORBIDDEN');
export const invalidPayload = (message, extensions) => new ServiceError(400, message, 'INVALID_PAYLOAD', extensions);

const CORS = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Methods': 'GET, POST, PATCH, DELETE, OPTIONS',
  'Access-Control-Allow-Headers': 'Authorization, Content-Type',
};

export function send(res, status, body, type = 'application/json', headers = {}) {
  if (status === 204 || body === undefined) {
    res.writeHead(status === 204 ? 204 : status, CORS);
    res.end();
    return;
  }
  const payload = type === 'application/json' ? JSON.stringify(body) : body;
  res.writeHead(status, { ...CORS, ...headers, 'Content-Type': type });
  res.end(payload);
}

export function sendData(res, data, meta) {
  send(res, 200, meta ? { data, meta } : { data });
}

export function sendError(res, status, message, code, extensions = {}) {
  send(res, status, { errors: [{ message, extensions: { ...extensions, code } }] });
}

export async function readBody(req) {
  const chunks = [];
  for await (const chunk of req) chunks.push(chunk);
  return Buffer.concat(chunks);
}

export function parseJson(buffer) {
  if (buffer.length === 0) return {};
  try {
    return JSON.parse(buffer.toString('utf8'));
  } catch {
    throw invalidPayload('Invalid payload. Body is not valid JSON.');
  }
}

/** Parses a multipart upload through the platform's own form-data reader. */
export async function parseForm(req, buffer) {
  const request = new Request('http://fake/upload', {
    method: 'POST',
    headers: { 'content-type': req.headers['content-type'] ?? '' },
    body: buffer,
  });
  return request.formData();
}
