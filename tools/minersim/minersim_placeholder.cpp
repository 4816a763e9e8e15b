// The simulated farm library; sources are added beside this file.
