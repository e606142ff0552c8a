// The shop signs the exact bytes it sends; the service's JSON reader would keep only the parsed value. This
// reads a webhook delivery's body first (up to 2 MB) and marks it read, so the JSON reader leaves it alone.
const LIMIT = 2 * 1024 * 1024;

export default ({ init }) => {
  init('middlewares.before', ({ app }) => {
    app.use('/woocommerce/webhook', (req, res, next) => {
      if (req.method !== 'POST') return next();
      const chunks = [];
      let size = 0;
      req.on('data', (chunk) => {
        size += chunk.length;
        if (size > LIMIT) {
          res.status(413).json({ errors: [{ message: 'Payload too large', extensions: { code: 'REQUESTS_EXCEEDED' } }] });
          req.destroy();
        } else chunks.push(chunk);
      });
      req.on('end', () => {
        req.rawBody = Buffer.concat(chunks);
        req.body = {};
        req._body = true;
        next();
      });
      req.on('error', next);
    });
  });
};
