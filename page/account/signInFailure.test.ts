// What the sign-in screens say when the service refuses: a wrong password, too many attempts from one
// address (the service's limit), and the service's own English words kept off the screen.
import { describe, expect, it } from 'vitest';
import { CloudRequestError } from '../store/cloud/directusClient';
import { MESSAGES, registrationFailureText, signInFailureText } from './sessionSteps';

describe('sign-in and sign-up refusals', () => {
  it.each([
    ['a wrong password', signInFailureText, new CloudRequestError('Invalid user credentials.', 401), MESSAGES.badCredentials],
    ['too many sign-ins', signInFailureText, new CloudRequestError('Too many requests; try again in a minute', 429), MESSAGES.tooManyAttempts],
    ['too many sign-ups', registrationFailureText, new CloudRequestError('Too many requests; try again in a minute', 429), MESSAGES.tooManyAttempts],
    ['too many sign-ups, in words only', registrationFailureText, new Error('Too many requests, retry after 60s.'), MESSAGES.tooManyAttempts],
    ['a refusal in the service’s words', registrationFailureText, new CloudRequestError("Provided password doesn't match password policy", 400), MESSAGES.registrationRefused],
  ])('%s', (_case, text, error, expected) => {
    expect(text(error)).toBe(expected);
  });
});
