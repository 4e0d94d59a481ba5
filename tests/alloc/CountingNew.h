// Counts the allocations made through global operator new while an AllocationCounter lives.
// Linked into its own test program, which replaces operator new for the whole process.
#pragma once

/// Counts every operator new (all forms) from construction until destruction. One at a time.
class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  /// Allocations so far.
  long Count() const;

 private:
  long start_ = 0;
};
