// The organization, its members and their feedback: the operations every storage adapter offers for them.
// Optional members are the operations that not every adapter offers; callers test for them first.
import type { ListOptions } from '../store/adapter/operations';
import type { StoredRecord } from '../store/records';

type R = StoredRecord;
type Id = unknown;

export interface OrganizationOperations {
  getOrganizations(): Promise<R[]>;
  getOrganizationById(id: Id): Promise<R | null>;
  saveOrganization(organization: R): Promise<R>;
  getOrganizationUsers(options?: ListOptions): Promise<R[]>;
  saveOrganizationUser(member: R): Promise<R>;
  deleteOrganizationUser(id: Id): Promise<boolean>;
  getFeedbacks(options?: ListOptions): Promise<R[]>;
  submitFeedback(feedback: { subject: string; message: string; user_id?: unknown }): Promise<R>;
}

export type OrganizationStore = OrganizationOperations;
