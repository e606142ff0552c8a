// What the user reads of a failure: the interface's language, the service's words only as a detail, never
// a browser's network error; errors of other kinds as they stand.
import { describe, expect, it } from 'vitest';
import { CloudRequestError } from '../store/cloud/cloudFailure';
import { IncompleteSaveError } from '../store/errors';
import { failureReason, queuedFailureText } from './failureText';

describe('the reason of a failure', () => {
  it.each<[string, unknown, string, string]>([
    ['no answer', new CloudRequestError('The cloud service could not be reached: fetch failed'), 'The cloud service cannot be reached. Check the internet connection and try again.', 'سرور ابری در دسترس نیست. اتصال اینترنت را بررسی کنید و دوباره تلاش کنید.'],
    ["the browser's own words", new TypeError("Failed to execute fetch() on 'Window': socket hang up"), 'The cloud service cannot be reached. Check the internet connection and try again.', 'سرور ابری در دسترس نیست. اتصال اینترنت را بررسی کنید و دوباره تلاش کنید.'],
    // An answer, however bad, says the connection works: the service failed, not the network.
    ...[500, 502, 503].map((status): [string, unknown, string, string] => [
      `a server failure (${status})`,
      new CloudRequestError('Internal Server Error', status),
      'The cloud service failed to serve this request (the internet connection works). Try again a little later.',
      'سرور ابری در انجام این درخواست با خطا روبه‌رو شد (اتصال اینترنت برقرار است). کمی بعد دوباره تلاش کنید.',
    ]),
    ['bad input', new CloudRequestError('Invalid payload.', 400), 'The cloud service did not accept this data. (Invalid payload.)', 'سرور ابری این اطلاعات را نپذیرفت. (Invalid payload.)'],
    ['a refused token', new CloudRequestError('Token expired.', 401), 'Your cloud session has ended; sign in again. (Token expired.)', 'نشست شما در سرور ابری پایان یافته است؛ دوباره وارد شوید. (Token expired.)'],
    ['a refusal behind an incomplete save', new IncompleteSaveError('The variant was saved but its stock was not set', {}, new CloudRequestError('Forbidden', 403)), 'The cloud service does not allow you to do this. (Forbidden)', 'سرور ابری اجازهٔ این کار را به شما نمی‌دهد. (Forbidden)'],
    ['a reference still on the device', new Error('orders refers to customers 1000000002, which has not reached the cloud yet'), 'Waits for another record that has not reached the cloud service yet.', 'منتظر رکورد دیگری است که هنوز به سرور ابری نرسیده است.'],
    ['an error of the program', new Error('Active organization ID required'), 'Active organization ID required', 'Active organization ID required'],
  ])('after %s', (_name, error, english, persian) => {
    expect(failureReason(error, 'en')).toBe(english);
    expect(failureReason(error, 'fa')).toBe(persian);
  });
});

describe('why a queued change was not sent', () => {
  it.each<[string, number | undefined, string | undefined, string]>([
    ['no answer', 0, 'fetch failed', 'The cloud service cannot be reached. Check the internet connection and try again.'],
    ['a server failure', 500, 'Internal Server Error', 'The cloud service failed to serve this request (the internet connection works). Try again a little later.'],
    ['a refusal', 403, 'Forbidden', 'The cloud service does not allow you to do this. (Forbidden)'],
  ])('after %s', (_name, status, text, english) => {
    expect(queuedFailureText(text, status, 'en')).toBe(english);
  });
});
