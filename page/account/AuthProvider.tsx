// Who is signed in: the session restored at start, sign-in, registration, sign-out and the profile.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { CloudRecord, DirectusClient } from '../store/cloud/directusClient';
import { SESSION_ENDED_EVENT, directusClient } from '../store/cloud/directusClient';
import { SyncManager } from '../store/sync/SyncManager';
import { storageManager } from '../store/storage';
import { readCachedProfile } from './orgRecords';
import {
  MESSAGES,
  PROFILE_FIELDS,
  hasIdentity,
  recordActivity,
  registerAccount,
  registrationFailureText,
  registrationInput,
  restoreSession,
  signIn,
  signInFailureText,
  signOutLocally,
  storeProfile,
  withOrganizations,
  type RegistrationForm,
  type SessionDeps,
  type SessionStorage,
  type UserProfile,
} from './sessionSteps';

export interface ProfileChanges {
  first_name?: string;
  last_name?: string;
  title?: string;
  avatar?: unknown;
  password?: string;
  current_password?: string;
}

export interface AuthValue {
  user: UserProfile | null;
  isAuthenticated: boolean;
  isCloudAuthenticated: boolean;
  isLoading: boolean;
  loginError: string | null;
  isLoginModalOpen: boolean;
  /** The service ended the session (its renewal refused): the sign-in says so until the next sign-in. */
  sessionEnded: boolean;
  openLoginModal: () => void;
  closeLoginModal: () => void;
  login: (email: string, password: string) => Promise<boolean>;
  register: (form: RegistrationForm) => Promise<boolean>;
  logout: () => Promise<void>;
  refreshUser: () => Promise<UserProfile | null>;
  updateUserProfile: (changes: ProfileChanges) => Promise<{ success: boolean; error?: string }>;
}

const AuthContext = createContext<AuthValue | null>(null);

const ACTIVITY_EVENTS = ['mousedown', 'keydown', 'touchstart'] as const;
const errorText = (error: unknown) => (error instanceof Error ? error.message : typeof error === 'string' ? error : '');

export interface AuthProviderProps {
  children?: ReactNode;
  client?: DirectusClient;
  storage?: SessionStorage;
  now?: () => number;
}

export function AuthProvider({ children, client = directusClient, storage = storageManager, now = Date.now }: AuthProviderProps) {
  const [user, setUser] = useState<UserProfile | null>(null);
  const [isCloudAuthenticated, setCloudAuthenticated] = useState(false);
  const [isLoading, setLoading] = useState(true);
  const [loginError, setLoginError] = useState<string | null>(null);
  const [isLoginModalOpen, setLoginModalOpen] = useState(false);
  const [sessionEnded, setSessionEnded] = useState(false);
  const deps = useMemo<SessionDeps>(() => ({ client, storage, now }), [client, storage, now]);
  const session = useRef({ user, isCloudAuthenticated });
  session.current = { user, isCloudAuthenticated };

  // The change queue shows and sends only the signed-in user's changes: its count follows the user.
  const signedIn = useCallback((profile: UserProfile) => {
    setUser(profile);
    setCloudAuthenticated(true);
    setSessionEnded(false);
    SyncManager.userChanged();
  }, []);

  const signedOut = useCallback(() => {
    signOutLocally(deps);
    setUser(null);
    setCloudAuthenticated(false);
    SyncManager.userChanged();
  }, [deps]);

  useEffect(() => {
    let live = true;
    restoreSession(deps)
      .then((restored) => {
        if (!live) return;
        if (restored) signedIn(restored.user);
        else {
          setUser(null);
          setCloudAuthenticated(false);
        }
      })
      .catch((error: unknown) => {
        console.error('[AuthContext] Session restore failed:', error);
        if (live) signedOut();
      })
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [deps, signedIn, signedOut]);

  // The service refused the session mid-day: the page signs out and shows the sign-in, saying why. The
  // changes waiting in the queue stay for the same user.
  useEffect(() => {
    const ended = () => {
      if (!session.current.user) return;
      signedOut();
      setSessionEnded(true);
    };
    window.addEventListener(SESSION_ENDED_EVENT, ended);
    return () => window.removeEventListener(SESSION_ENDED_EVENT, ended);
  }, [signedOut]);

  useEffect(() => {
    const touch = () => recordActivity(deps.now());
    for (const name of ACTIVITY_EVENTS) window.addEventListener(name, touch);
    return () => {
      for (const name of ACTIVITY_EVENTS) window.removeEventListener(name, touch);
    };
  }, [deps]);

  const login = useCallback(
    async (email: string, password: string) => {
      setLoginError(null);
      setLoading(true);
      try {
        signedIn(await signIn(deps, email, password));
        setLoginModalOpen(false);
        return true;
      } catch (error) {
        setLoginError(signInFailureText(error));
        return false;
      } finally {
        setLoading(false);
      }
    },
    [deps, signedIn],
  );

  const register = useCallback(
    async (form: RegistrationForm) => {
      setLoginError(null);
      const input = registrationInput(form);
      if (!input) {
        setLoginError(MESSAGES.emailAndPasswordRequired);
        return false;
      }
      setLoading(true);
      try {
        const profile = await registerAccount(deps, input);
        if (!profile) {
          setLoginError(MESSAGES.registeredSignInAgain);
          return false;
        }
        signedIn(profile);
        setLoginModalOpen(false);
        return true;
      } catch (error) {
        console.error('[AuthContext] Cloud Registration Failed:', errorText(error));
        setLoginError(registrationFailureText(error));
        return false;
      } finally {
        setLoading(false);
      }
    },
    [deps, signedIn],
  );

  const logout = useCallback(async () => {
    setLoading(true);
    try {
      client.logout();
    } catch {
      // The service ends its side by itself when the token runs out.
    }
    signedOut();
    setLoading(false);
  }, [client, signedOut]);

  const refreshUser = useCallback(async () => {
    try {
      const me = await client.getMe();
      if (!hasIdentity(me)) return null;
      const profile = await withOrganizations(client, me);
      setUser(profile);
      storeProfile(profile);
      if (profile.activeOrganization) storage.resumeCloudSession();
      return profile;
    } catch (error) {
      console.warn('[AuthContext] refreshUser error:', error);
      return null;
    }
  }, [client, storage]);

  const updateUserProfile = useCallback(
    async (changes: ProfileChanges) => {
      try {
        const old = session.current.user;
        const wantsPassword = !!changes.password;
        let answer: CloudRecord;
        if (session.current.isCloudAuthenticated && client.getToken()) {
          answer = await client.updateMe({ ...changes });
        } else if (wantsPassword) {
          return { success: false, error: MESSAGES.passwordNeedsCloud };
        } else {
          answer = Object.fromEntries(PROFILE_FIELDS.filter((f) => f in changes).map((f) => [f, changes[f]]));
        }
        const next: UserProfile = { ...(old ?? {}), ...answer };
        for (const field of PROFILE_FIELDS) {
          const kept = changes[field] !== undefined ? changes[field] : old?.[field];
          if (kept === undefined) delete next[field];
          else next[field] = kept;
        }
        next.id = old?.id ?? (answer.id as UserProfile['id']) ?? 'local_user';
        next.email = old?.email ?? (answer.email as string | undefined) ?? '';
        delete next.password;
        delete next.current_password;
        setUser(next);
        const stored = readCachedProfile();
        storeProfile(stored ? { ...stored, ...next } : next);
        return { success: true };
      } catch (error) {
        console.error('[AuthContext] Update Profile Failed:', errorText(error));
        return { success: false, error: errorText(error) || MESSAGES.profileUpdateFailed };
      }
    },
    [client],
  );

  const value = useMemo<AuthValue>(
    () => ({
      user,
      isAuthenticated: !!user,
      isCloudAuthenticated,
      isLoading,
      loginError,
      isLoginModalOpen,
      sessionEnded,
      openLoginModal: () => setLoginModalOpen(true),
      closeLoginModal: () => {
        setLoginModalOpen(false);
        setLoginError(null);
      },
      login,
      register,
      logout,
      refreshUser,
      updateUserProfile,
    }),
    [user, isCloudAuthenticated, isLoading, loginError, isLoginModalOpen, sessionEnded, login, register, logout, refreshUser, updateUserProfile],
  );

  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthValue {
  const value = useContext(AuthContext);
  if (!value) throw new Error('useAuth must be used within AuthProvider');
  return value;
}
