import { useState } from 'react';
import { EMPTY_REGISTRATION, type RegistrationFields } from './registrationChecks';

/** The typed sign-in and registration fields, with setters for password fields and props for text inputs. */
export function useRegistrationFields() {
  const [fields, setFields] = useState<RegistrationFields>(EMPTY_REGISTRATION);
  const set = (name: keyof RegistrationFields) => (value: string) => setFields((state) => ({ ...state, [name]: value }));
  const text = (name: keyof RegistrationFields) => ({
    value: fields[name],
    onChange: (event: { target: { value: string } }) => set(name)(event.target.value),
  });
  return { fields, setFields, set, text };
}
