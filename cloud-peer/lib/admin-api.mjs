// A small REST client for the admin's side of Directus, used to apply the schema.
export class AdminApi {
  constructor(url) {
    this.url = url;
    this.token = null;
  }

  async login(email, password) {
    const { access_token: token } = await this.call('POST', '/auth/login', { email, password });
    this.token = token;
  }

  async call(method, path, body) {
    const answer = await fetch(this.url + path, {
      method,
      headers: {
        'Content-Type': 'application/json',
        ...(this.token ? { Authorization: `Bearer ${this.token}` } : {}),
      },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await answer.text();
    const parsed = text ? JSON.parse(text) : {};
    if (!answer.ok) {
      const message = parsed.errors?.[0]?.message ?? text;
      throw new Error(`${method} ${path}: ${answer.status} ${message}`);
    }
    return parsed.data;
  }

  get(path) {
    return this.call('GET', path);
  }
  post(path, body) {
    return this.call('POST', path, body);
  }
  patch(path, body) {
    return this.call('PATCH', path, body);
  }
}
