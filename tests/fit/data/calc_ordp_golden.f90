! Writes the golden reports of calc_ordp with gfortran: the fixed-order fits are solved in quad precision
! and every line is written with the report layouts, independently of the C++ code.
! Build and run: gfortran calc_ordp_golden.f90 -o g && ./g
program g
  implicit none
  real(8) :: h(5) = (/2d0,3d0,4d0,6d0,8d0/), phi(5) = (/1d0,2d0,1d0,2d0,1d0/), x(5), q
  real(16) :: s1,s2,sf,sf1,d,a(2),f(2),sd(2),r,xq
  integer :: i,k,u,kb
  open(newunit=u, file='golden.out', status='replace')
  x = h/h(1)
  write(u,'(A)') ' New variable'
  write(u,'(A)') '          dx        dx/dx1         psi'
  do i=1,5
    write(u,'(3(1P,E12.4))') h(i), x(i), phi(i)
  end do
  write(u,'(" Largest  value :",1P,E12.4)') maxval(phi)
  write(u,'(" Smallest value :",1P,E12.4)') minval(phi)
  write(u,'(A)') ' Fit p, no weights'
  write(u,'(A)') ' Impossible to obtain p'
  do k=1,2
    q = k
    s1=0; s2=0; sf=0; sf1=0
    do i=1,5
      xq = real(x(i),16)**k
      s1 = s1 + xq/5; s2 = s2 + xq*xq/5; sf = sf + phi(i)/5q0; sf1 = sf1 + phi(i)*xq/5
    end do
    d = s2 - s1*s1
    f(k) = (s2*sf - s1*sf1)/d; a(k) = (sf1 - s1*sf)/d
    r = 0
    do i=1,5
      r = r + (phi(i) - (f(k) + a(k)*real(x(i),16)**k))**2
    end do
    sd(k) = sqrt(r/3)
    write(u,'(A,I1,A)') ' Fit p=',k,', No weights'
    write(u,'(4(1P,E12.4))') real(f(k),8), real(a(k),8), q, real(sd(k),8)
  end do
  kb = 1
  if (sd(1) > sd(2)) kb = 2
  write(u,'(A,I1,A)') ' p=',kb,' imposed'
  write(u,'(" Guess of exact solution           =",1P,E12.4)') real(f(kb),8)
  write(u,'(" Error constant                    =",1P,E12.4)') real(a(kb),8)
  write(u,'(" Observed order of grid convergence=",F5.1)') real(kb,8)
  write(u,'(" Standard deviation of the fit     =",1P,E12.4)') real(sd(kb),8)
  close(u)
  open(newunit=u, file='golden_const.out', status='replace')
  write(u,'(A)') ' New variable'
  write(u,'(A)') '          dx        dx/dx1         psi'
  do i=1,3
    write(u,'(3(1P,E12.4))') 0.5d0*i, real(i,8), 2.5d0
  end do
  write(u,'(" Largest  value :",1P,E12.4)') 2.5d0
  write(u,'(" Smallest value :",1P,E12.4)') 2.5d0
  close(u)
end program
